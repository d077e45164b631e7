#pragma once
// A layer that counts the touches reaching it (swallowing them), for the tests of modal
// panels and of the HTTP overlay: it asks for touches at a priority of the test's choice,
// by default just before the engine's menus (-128), so that only a panel at -129 or
// further in front stands before it. The test adds it under the panel and reads m_began.

#include "engine/Layer.h"

namespace testsupport {

class TouchCounter : public engine::Layer {
public:
    static constexpr int kBeforeMenus = -128;

    static TouchCounter* create(int priority = kBeforeMenus) {
        return engine::createAutoreleased<TouchCounter>(priority);
    }
    bool init() override { return init(kBeforeMenus); }
    bool init(int priority) {
        if (!Layer::init()) return false;
        setTouchPriority(priority);
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(engine::Touch*) override {
        ++m_began;
        return true;
    }
    int m_began = 0;
};

}  // namespace testsupport
