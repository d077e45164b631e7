#pragma once
// What the desktop window (frontend/DesktopLoop.cpp) and the browser's canvas
// (web/port/BrowserLoop.cpp) read alike from SDL's events: the keys that play the game
// beside the pointer, the mapping between a window's coordinates and design units, and the
// left mouse button as the game's one finger. Each loop keeps its own devices (the
// desktop's controllers and edit-box keys, the browser's fingers and back gesture) and
// decides where an input goes (the Director, or the desktop's recorder). Main thread only.

#include <SDL2/SDL.h>

#include <optional>

#include "engine/KeypadDispatcher.h"
#include "engine/Types.h"

namespace engine {
class SdlRenderer;
}

namespace frontend {

// A frame that took longer (a breakpoint, a stalled window, a tab the browser held back)
// counts as this long, in seconds, so the game never jumps ahead.
constexpr double kMaxFrameSeconds = 0.1;

// The keyboard keys that play the game: Left/Right and A/D change lane, Space charges,
// P pauses; none for any other key.
std::optional<engine::GameKey> gameKeyFor(SDL_Keycode key);

// Between a window's coordinates (SDL's points: the desktop window's, the canvas's CSS
// pixels) and design units (origin bottom left, y up), through the renderer's output
// pixels and its letterboxed viewport. Reads the sizes anew on every call, so it follows
// resizes. The window and the renderer must outlive it.
class WindowMapping {
public:
    WindowMapping(SDL_Window* window, const engine::SdlRenderer& renderer)
        : m_window(window), m_renderer(renderer) {}

    engine::Vec2 toDesign(int x, int y) const;
    // The inverse of toDesign, unrounded.
    engine::Vec2 toWindow(engine::Vec2 point) const;

private:
    SDL_Window* m_window;
    const engine::SdlRenderer& m_renderer;
};

enum class TouchPhase { Began, Moved, Ended };

// One step of the game's single touch, in design units.
struct PointerTouch {
    TouchPhase phase;
    engine::Vec2 point;
};

// The left mouse button as the finger: pressing it begins the touch, moving while it is
// held moves it, letting it go ends it. Other buttons, and moves of a mouse not held, are
// no touch.
class MouseTouch {
public:
    // The touch that a mouse button or motion event makes, if any.
    std::optional<PointerTouch> take(const SDL_Event& event, const WindowMapping& mapping);

private:
    bool m_held = false;
};

// Hands a touch to the Director's input queue.
void queueTouch(const PointerTouch& touch);

}  // namespace frontend
