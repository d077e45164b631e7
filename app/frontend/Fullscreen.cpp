#include "frontend/Fullscreen.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "engine/Log.h"

namespace frontend {

bool Fullscreen::realWindowSize(SDL_Window* window, int* w, int* h) {
#if defined(HOOF_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height,
                     &border, &depth) == 0)
        return false;
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return true;
#else
    (void)window;
    (void)w;
    (void)h;
    return false;
#endif
}

void Fullscreen::toggle() {
    if (m_on)
        leave();
    else
        enter();
    engine::logDebug(
        "desktop: fullscreen %s%s", m_on ? "on" : "off",
        m_covering ? " (no window manager granted it: the window covers the display)" : "");
}

void Fullscreen::enter() {
    matchRealSize();
    SDL_GetWindowPosition(m_window, &m_windowedX, &m_windowedY);
    SDL_GetWindowSize(m_window, &m_windowedW, &m_windowedH);
    SDL_Rect display;
    const int index = SDL_GetWindowDisplayIndex(m_window);
    if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0 ||
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        engine::log("desktop: cannot switch fullscreen: %s", SDL_GetError());
        return;
    }
    m_on = true;
    // SDL waited for the window manager's answer; a window still at its old size got none.
    int w = 0, h = 0;
    if (realWindowSize(m_window, &w, &h) && (w != display.w || h != display.h)) {
        SDL_SetWindowFullscreen(m_window, 0);
        coverDisplay(display.x, display.y, display.w, display.h);
    }
    matchRealSize();
}

void Fullscreen::coverDisplay(int x, int y, int w, int h) {
    m_covering = true;
    SDL_SetWindowBordered(m_window, SDL_FALSE);
    SDL_SetWindowPosition(m_window, x, y);
    SDL_SetWindowSize(m_window, w, h);
}

void Fullscreen::leave() {
    m_on = false;
    if (m_covering) {
        m_covering = false;
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        SDL_SetWindowSize(m_window, m_windowedW, m_windowedH);
        SDL_SetWindowPosition(m_window, m_windowedX, m_windowedY);
    } else if (SDL_SetWindowFullscreen(m_window, 0) != 0) {
        engine::log("desktop: cannot leave fullscreen: %s", SDL_GetError());
    }
    // A window manager gives the old size back itself; make sure it is there either way.
    int w = 0, h = 0;
    if (realWindowSize(m_window, &w, &h) && (w != m_windowedW || h != m_windowedH))
        SDL_SetWindowSize(m_window, m_windowedW, m_windowedH);
    matchRealSize();
}

void Fullscreen::matchRealSize() {
    int realW = 0, realH = 0;
    if (!realWindowSize(m_window, &realW, &realH)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    // While SDL's fullscreen is granted its size is the display's, which is the real one.
    if ((realW == w && realH == h) || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0)
        return;
    engine::logDebug("desktop: the window is %dx%d, not %dx%d; drawing for its real size", realW,
                     realH, w, h);
    // The window has that size already: SDL only takes note (no resize reaches the screen).
    SDL_SetWindowSize(m_window, realW, realH);
}

}  // namespace frontend
