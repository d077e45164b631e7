#pragma once
// The dimming layer behind a message box: a window-sized colour layer, black at opacity
// 155 of 255, that takes no touches. MsgBox creates it, adds it to the running scene
// (which owns it) and removes it again when the box leaves the stage.

#include "engine/Layer.h"

class MakeBlack : public engine::LayerColor {
public:
    static MakeBlack* create();
    bool init() override;

    static constexpr std::uint8_t kOpacity = 155;
};
