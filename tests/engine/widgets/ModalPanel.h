#pragma once
// A dialog in the manner of the game's message box, for widget tests: it claims every touch
// at -129, swallowing, and offers each one to its own parts (buttons, text views) by calling
// their public touch handlers; a part that claimed the touch gets its moves and its end.

#include <vector>

#include "engine/Layer.h"
#include "engine/Touch.h"

class ModalPanel : public engine::Layer {
public:
    static ModalPanel* create() { return engine::createAutoreleased<ModalPanel>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        setTouchPriority(-129);
        setSwallowsTouches(true);
        return true;
    }
    bool onTouchBegan(engine::Touch* touch) override {
        m_claimed.clear();
        for (engine::TouchDelegate* part : parts)
            if (part->onTouchBegan(touch)) m_claimed.push_back(part);
        return true;
    }
    void onTouchMoved(engine::Touch* touch) override {
        for (engine::TouchDelegate* part : m_claimed)
            part->onTouchMoved(touch);
    }
    void onTouchEnded(engine::Touch* touch) override {
        std::vector<engine::TouchDelegate*> claimed;
        claimed.swap(m_claimed);
        for (engine::TouchDelegate* part : claimed)
            part->onTouchEnded(touch);
    }
    std::vector<engine::TouchDelegate*> parts;

private:
    std::vector<engine::TouchDelegate*> m_claimed;
};
