#pragma once
// Fullscreen for the desktop window (F11, Alt+Enter), at the desktop's resolution, the
// design letterboxed as in a window. SDL asks the window manager for it and then takes
// the request as granted; under X without a window manager nothing grants it, and SDL
// went on drawing for the display's size into the unchanged window (and, leaving, went
// on believing the display's size). So every change is checked against the size the
// windowing system itself reports: a request nobody granted is done by the window itself
// (borderless, moved and sized over the display), and SDL's idea of the size is brought
// back to the real one, so the drawing follows the window. Leaving gives back the window
// as it was (position and size). Owned by the desktop window; main thread.

struct SDL_Window;

namespace frontend {

class Fullscreen {
public:
    explicit Fullscreen(SDL_Window* window) : m_window(window) {}

    void toggle();
    // What the player asked for (also while the window covers the display itself).
    bool isOn() const { return m_on; }
    // True while no window manager granted fullscreen and the window covers the display
    // on its own.
    bool isCovering() const { return m_covering; }

    // The size the windowing system reports for `window`; false where it cannot be asked
    // (no X11), and then SDL's own idea is all there is.
    static bool realWindowSize(SDL_Window* window, int* w, int* h);

private:
    void enter();
    void leave();
    void coverDisplay(int x, int y, int w, int h);
    // Brings SDL's idea of the window's size (and so the renderer's output) to the real one.
    void matchRealSize();

    SDL_Window* m_window;
    bool m_on = false;
    bool m_covering = false;
    int m_windowedX = 0, m_windowedY = 0, m_windowedW = 0, m_windowedH = 0;
};

}  // namespace frontend
