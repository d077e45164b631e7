#pragma once
// A layer that counts the touches reaching it, for the tests of modal panels: it asks for
// touches just before the engine's menus (-128), so only a panel at -129 or further in
// front stands before it. The test adds it under the panel and reads m_began. (The HTTP
// tests' screen stand-in of the same name lives outside this namespace.)

#include "engine/Layer.h"

namespace testsupport {

class TouchCounter : public engine::Layer {
public:
    static TouchCounter* create() { return engine::createAutoreleased<TouchCounter>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchPriority(-128);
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
