#pragma once
// The phone's keyboard for the edit boxes in the browser: while an EditBox has the focus,
// an HTML <input> (type password for a password box) lies over the box's rectangle on the
// page, focused so that a phone opens its on-screen keyboard. What is typed reaches the
// box as it is typed (through the box's own filtering and length limit, as typed text does
// on the desktop); Enter ends editing as it does on the desktop, and leaving the input
// (a tap elsewhere) takes the focus from the box. The input goes when the box loses the
// focus. Built in the page's DOM from here: the page itself holds no script for it.

#include <functional>

#include "engine/Types.h"

namespace engine {
class EditBox;
}

namespace frontend {

class TextOverlay {
public:
    // At the start of a frame: what was typed since the last one reaches the box.
    void takeInput();
    // Called once a frame with the focused box (or null) and the mapping from design units
    // to the canvas's CSS pixels: shows, moves, or removes the input.
    void follow(engine::EditBox* focused, const std::function<engine::Vec2(engine::Vec2)>& toCss);

private:
    engine::EditBox* m_box = nullptr;  // compared only, never dereferenced once gone
    float m_rect[4] = {0, 0, 0, 0};
};

}  // namespace frontend
