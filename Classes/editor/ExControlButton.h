#pragma once
// ExControlButton: a control button of the layout editor (element kind 4) with the
// element's name and paths. Owned by its parent; it takes touches at priority 1.

#include "editor/ExItem.h"
#include "engine/ControlButton.h"

class ExControlButton : public engine::ControlButton, public ExItem {
public:
    static ExControlButton* create(engine::Scale9Sprite* background);
    using engine::ControlButton::init;
};
