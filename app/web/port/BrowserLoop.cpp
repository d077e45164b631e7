// The window of the web build: the page's canvas (id "canvas") in place of the desktop's
// SDL window, driven by the browser's frame callback (requestAnimationFrame) instead of a
// loop of our own. It takes the desktop loop's place (frontend/DesktopLoop.h) so that the
// front end and the game do not change:
// - a finger is the game's touch (the first finger down until it lifts; more fingers are
//   ignored) and the mouse still is on a desktop browser; SDL makes no mouse events of
//   touches and the browser none either (SDL cancels the touch's default), so a touch
//   reaches the game once;
// - Escape, and the browser's back gesture (a history entry the page keeps pushed), are
//   the back key; the game keys of the desktop play the game;
// - the canvas's backing store follows its CSS size x devicePixelRatio (SDL reads it on
//   every resize and orientation change) and the design is letterboxed in it;
// - an edit box with the focus gets an HTML <input> over it (TextOverlay), so that a
//   phone opens its keyboard;
// - a hidden page is the app's background, a shown one its foreground.
// Real time, clamped as on the desktop.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "GameApplication.h"
#include "desktop/DesktopJavaSide.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Log.h"
#include "engine/SdlRenderer.h"
#include "frontend/DesktopLoop.h"
#include "frontend/ScriptRunner.h"
#include "frontend/SdlInput.h"
#include "web/port/TextOverlay.h"

namespace frontend {
namespace {

constexpr SDL_FingerID kNoFinger = -1;

// clang-format off
// The browser's back gesture: the page keeps one history entry of its own pushed; going
// back from it is the back key, and the entry is pushed again.
EM_JS(void, hoof_watch_back_gesture, (), {
    if (typeof history === "undefined" || !history.pushState) return;
    history.pushState({ hoofcharge: true }, "");
    addEventListener("popstate", () => {
        history.pushState({ hoofcharge: true }, "");
        _hoof_back_gesture();
    });
});

// The canvas takes the keyboard (SDL listens on it only, so that typing into the edit
// box's <input> is not also a key of the game): focusable, focused at start and on touch.
EM_JS(void, hoof_canvas_takes_keys, (), {
    const canvas = document.getElementById("canvas");
    if (!canvas) return;
    canvas.tabIndex = 0;
    canvas.style.outline = "none";
    canvas.addEventListener("pointerdown", () => canvas.focus());
    canvas.focus();
});

EM_JS(int, hoof_page_hidden, (), {
    return typeof document !== "undefined" && document.hidden ? 1 : 0;
});
// clang-format on

class BrowserWindow {
public:
    BrowserWindow(const Options& options, GameApplication& application,
                  const std::function<bool()>& launch, ScriptRunner* script)
        : m_options(options), m_application(application), m_launch(launch), m_script(script) {}

    bool open() {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::log("web: cannot start the video system: %s", SDL_GetError());
            return false;
        }
        // The page's CSS sizes the canvas; without it, the frame size.
        m_window =
            SDL_CreateWindow("Hoof Charge", 0, 0, m_options.frameWidth, m_options.frameHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            engine::log("web: cannot use the canvas: %s", SDL_GetError());
            return false;
        }
        std::string error;
        m_renderer = engine::SdlRenderer::createForWindow(m_window, &error);
        if (!m_renderer) {
            engine::log("web: cannot draw into the canvas (WebGL): %s", error.c_str());
            return false;
        }
        hoof_canvas_takes_keys();
        hoof_watch_back_gesture();
        return true;
    }

    bool start() {
        if (!m_launch()) return false;
        auto& director = engine::Director::getInstance();
        m_renderer->setDesignSize(director.getWinSize());
        director.setRenderer(m_renderer.get());
        m_last = emscripten_get_now();
        return true;
    }

    void frame() {
        auto& director = engine::Director::getInstance();
        if (director.isEnded()) {
            stop();
            return;
        }
        m_overlay.takeInput();
        pumpEvents();
        const double now = emscripten_get_now();
        const double dt = std::min((now - m_last) / 1000.0, kMaxFrameSeconds);
        m_last = now;
        if (m_script && !m_script->finished()) m_script->beforeFrame();
        director.mainLoop(static_cast<float>(dt));
        m_overlay.follow(engine::EditBox::getFocused(),
                         [this](engine::Vec2 p) { return mapping().toWindow(p); });
    }

private:
    void stop() {
        emscripten_cancel_main_loop();
        m_overlay.follow(nullptr, nullptr);
        engine::Director::getInstance().setRenderer(nullptr);
        engine::log("web: the game has ended");
    }

    void pumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle(event);
        const bool hidden = hoof_page_hidden() != 0;
        if (hidden != m_background) {
            m_background = hidden;
            if (hidden)
                m_application.applicationDidEnterBackground();
            else
                m_application.applicationWillEnterForeground();
        }
    }

    void handle(const SDL_Event& event) {
        if (event.type == SDL_KEYDOWN) {
            handleKey(event.key.keysym.sym, event.key.repeat != 0);
            return;
        }
        std::optional<PointerTouch> touch = fingerTouch(event);
        if (!touch && takesMouse(event)) touch = m_mouse.take(event, mapping());
        if (touch) queueTouch(*touch);
    }

    // The first finger down is the touch until it lifts; other fingers are ignored.
    std::optional<PointerTouch> fingerTouch(const SDL_Event& event) {
        switch (event.type) {
            case SDL_FINGERDOWN:
                if (m_finger != kNoFinger) return std::nullopt;
                m_finger = event.tfinger.fingerId;
                return PointerTouch{TouchPhase::Began, fingerToDesign(event.tfinger)};
            case SDL_FINGERMOTION:
                if (event.tfinger.fingerId != m_finger) return std::nullopt;
                return PointerTouch{TouchPhase::Moved, fingerToDesign(event.tfinger)};
            case SDL_FINGERUP:
                if (event.tfinger.fingerId != m_finger) return std::nullopt;
                m_finger = kNoFinger;
                return PointerTouch{TouchPhase::Ended, fingerToDesign(event.tfinger)};
            default:
                return std::nullopt;
        }
    }

    // The mouse is the finger only as a mouse (a touch reaches the game once, as a finger)
    // and a press only while no finger is down; a release always ends the mouse's touch.
    bool takesMouse(const SDL_Event& event) const {
        switch (event.type) {
            case SDL_MOUSEBUTTONDOWN:
                return event.button.which != SDL_TOUCH_MOUSEID && m_finger == kNoFinger;
            case SDL_MOUSEMOTION:
                return event.motion.which != SDL_TOUCH_MOUSEID;
            case SDL_MOUSEBUTTONUP:
                return true;
            default:
                return false;
        }
    }

    void handleKey(SDL_Keycode key, bool repeat) {
        auto& director = engine::Director::getInstance();
        if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
            director.queueBackKey();
        } else if (auto game = gameKeyFor(key); game && !repeat && !engine::EditBox::getFocused()) {
            director.queueGameKey(*game);
        }
    }

    // SDL gives a finger in 0..1 of the canvas.
    engine::Vec2 fingerToDesign(const SDL_TouchFingerEvent& finger) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(m_window, &w, &h);
        return mapping().toDesign(static_cast<int>(finger.x * static_cast<float>(w)),
                                  static_cast<int>(finger.y * static_cast<float>(h)));
    }

    // Canvas CSS pixels <-> design units.
    WindowMapping mapping() const { return {m_window, *m_renderer}; }

    const Options& m_options;
    GameApplication& m_application;
    std::function<bool()> m_launch;
    ScriptRunner* m_script;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<engine::SdlRenderer> m_renderer;
    TextOverlay m_overlay;
    double m_last = 0;
    SDL_FingerID m_finger = kNoFinger;
    MouseTouch m_mouse;
    bool m_background = false;
};

// The window lives as long as the page: the browser calls its frames after runDesktop
// has handed the thread back.
BrowserWindow* g_window = nullptr;

void browserFrame(void*) {
    g_window->frame();
}

}  // namespace

void pushWindowClose() {
    engine::Director::getInstance().queueQuitRequest();
}

int runDesktop(const Options& options, GameApplication& application,
               const std::function<bool()>& launch, ScriptRunner* script, DesktopJavaSide*) {
    if (!g_window) g_window = new BrowserWindow(options, application, launch, script);
    if (!g_window->open() || !g_window->start()) return 1;
    // Never returns: the browser calls browserFrame once a frame from now on, and the
    // callers' objects (the application, the options) stay where they are.
    emscripten_set_main_loop_arg(browserFrame, nullptr, 0, 1);
    return 0;
}

}  // namespace frontend

// The back gesture's end in the page (hoof_watch_back_gesture).
extern "C" EMSCRIPTEN_KEEPALIVE void hoof_back_gesture() {
    engine::Director::getInstance().queueBackKey();
}
