#pragma once
// NewerGuide: the full-screen hint page over the first run of level 1 (page 1) and of
// level 5 (page 2). The run waits for it: the first touch anywhere starts the runner and
// removes the page. It listens at touch priority -129 without swallowing, so the same
// touch also reaches the run layer. Made by the run scene while it builds the run; it
// adds itself to the run layer at z-order 10000, which owns it. The run scene decides
// when to show it (settings "IsGuide1", "IsGuide2").

#include "engine/Layer.h"

namespace engine {
class Sprite;
}

class NewerGuide : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;

    // page 1 or 2 ("NewerGuide/%d.png"). Null when there is no run layer.
    static NewerGuide* create(int page);
    using engine::Layer::init;
    bool init(int page);

    // Starts the runner and removes the page; claims the touch.
    bool onTouchBegan(engine::Touch* touch) override;

    int getPage() const { return m_page; }
    // Class and page, for the dump.
    void describeState(engine::NodeState& state) const override;

private:
    int m_page = 0;
};
