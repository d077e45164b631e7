#include "frontend/DesktopLoop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "GameApplication.h"
#include "desktop/DesktopJavaSide.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Log.h"
#include "engine/SdlRenderer.h"
#include "frontend/Fullscreen.h"
#include "frontend/QuitSignals.h"
#include "frontend/Recorder.h"
#include "frontend/ScriptRunner.h"
#include "frontend/SdlInput.h"
#include "frontend/WindowSize.h"

namespace frontend {
namespace {

// The left stick counts as pushed beyond this (of 32767) and as let go below the second,
// so a stick held to one side changes lane once, like one swipe.
constexpr int kStickPushed = 16000;
constexpr int kStickReleased = 8000;

// Game controller buttons: the d-pad changes lane, A charges, Start pauses.
std::optional<engine::GameKey> controllerGameKey(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return engine::GameKey::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return engine::GameKey::Right;
        case SDL_CONTROLLER_BUTTON_A:
            return engine::GameKey::Action;
        case SDL_CONTROLLER_BUTTON_START:
            return engine::GameKey::Pause;
        default:
            return std::nullopt;
    }
}

class DesktopWindow {
public:
    DesktopWindow(const Options& options, GameApplication& application)
        : m_options(options), m_application(application) {}
    ~DesktopWindow() {
        for (SDL_GameController* controller : m_controllers)
            SDL_GameControllerClose(controller);
        if (m_controllersOn) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_renderer.reset();
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool open() {
        // SIGINT and SIGTERM are the front end's (they run the screen's quit path); SDL
        // would otherwise turn them into a quit event of its own.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::logError("desktop: cannot start the video system: %s", SDL_GetError());
            return false;
        }
        int w = static_cast<int>(std::lround(m_options.frameWidth * m_options.windowScale));
        int h = static_cast<int>(std::lround(m_options.frameHeight * m_options.windowScale));
        // The size the player left the window at, unless this start asks for one.
        if (!m_options.windowSizeGiven) readWindowSize(&w, &h);
        m_windowedSize = {w, h};
        m_window = SDL_CreateWindow("Hoof Charge", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            engine::logError("desktop: cannot open a window: %s", SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(m_window, 120, 160);
        m_fullscreen.emplace(m_window);
        // A machine without controller support still plays with mouse and keyboard; the
        // controllers plugged in now arrive as device-added events.
        m_controllersOn = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!m_controllersOn)
            engine::log("desktop: no game controller support: %s", SDL_GetError());
        std::string error;
        m_renderer = engine::SdlRenderer::createForWindow(m_window, &error);
        if (!m_renderer) {
            engine::logError("desktop: cannot draw into the window: %s", error.c_str());
            return false;
        }
        return true;
    }

    engine::SdlRenderer& renderer() { return *m_renderer; }
    SDL_Window* window() const { return m_window; }

    // Handles every waiting event. Closing the window (or SIGTERM / SIGINT) asks the
    // Director to quit without asking: the running screen's quit path runs in the next
    // frame, then the game ends.
    void pumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                engine::Director::getInstance().queueQuitRequest();
                continue;
            }
            handle(event);
        }
        // A signal before the first screen has entered waits for it, so its quit path runs.
        auto& director = engine::Director::getInstance();
        if (director.getRunningScene() && takeQuitSignal() != 0) director.queueQuitRequest();
        syncTextInput();
    }

    // With --record the recorder takes the input and hands it to the game.
    void setRecorder(Recorder* recorder) { m_recorder = recorder; }

    // Keeps the windowed size for the next start.
    void rememberWindowSize() const {
        writeWindowSize(m_windowedSize.first, m_windowedSize.second);
    }

private:
    void touch(const PointerTouch& touch) {
        if (!m_recorder) {
            queueTouch(touch);
        } else if (touch.phase == TouchPhase::Began) {
            m_recorder->touchBegan(touch.point);
        } else if (touch.phase == TouchPhase::Moved) {
            m_recorder->touchMoved(touch.point);
        } else {
            m_recorder->touchEnded(touch.point);
        }
    }
    void backKey() {
        if (m_recorder)
            m_recorder->backKey();
        else
            engine::Director::getInstance().queueBackKey();
    }
    void gameKey(engine::GameKey key) {
        if (m_recorder)
            m_recorder->gameKey(key);
        else
            engine::Director::getInstance().queueGameKey(key);
    }
    // An edit box key that the recording cannot replay.
    void untold(const char* what) {
        if (m_recorder) m_recorder->untold(what);
    }

    void handle(const SDL_Event& event) {
        // Fullscreen toggles even while an edit box has the focus (Alt+Enter is no newline).
        if (event.type == SDL_KEYDOWN && isFullscreenToggle(event.key.keysym)) {
            if (!event.key.repeat && m_fullscreen) m_fullscreen->toggle();
            return;
        }
        if (handleTextEntry(event)) return;
        if (auto pointer = m_mouse.take(event, mapping())) {
            touch(*pointer);
            return;
        }
        switch (event.type) {
            case SDL_KEYDOWN:
                handleKey(event.key.keysym.sym, event.key.repeat != 0);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
                    m_controllers.push_back(controller);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                dropController(event.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                handleButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) handleStick(event.caxis.value);
                break;
            case SDL_TEXTINPUT:
                if (engine::EditBox* box = engine::EditBox::getFocused()) {
                    box->insertText(event.text.text);
                    if (m_recorder) m_recorder->text(event.text.text);
                }
                break;
            case SDL_WINDOWEVENT:
                handleWindow(event.window.event);
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !m_fullscreen->isOn())
                    m_windowedSize = {event.window.data1, event.window.data2};
                break;
            default:
                break;
        }
    }

    void handleKey(SDL_Keycode key, bool repeat) {
        engine::EditBox* focused = engine::EditBox::getFocused();
        if (key == SDLK_BACKSPACE && focused) {
            focused->deleteBackward();
            untold("a deletion");
        } else if (key == SDLK_RETURN && focused) {
            focused->setFocused(false);
            untold("Enter");
        } else if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
            backKey();
        } else if (auto game = gameKeyFor(key); game && !focused && !repeat) {
            // A held key changes lane once, as one swipe does; letters typed into an
            // edit box stay letters.
            gameKey(*game);
        }
    }

    void handleButton(SDL_GameControllerButton button) {
        if (button == SDL_CONTROLLER_BUTTON_B) {
            backKey();
        } else if (auto game = controllerGameKey(button)) {
            gameKey(*game);
        }
    }

    void handleStick(int value) {
        if (m_stickSide == 0 && (value > kStickPushed || value < -kStickPushed)) {
            m_stickSide = value > 0 ? 1 : -1;
            gameKey(m_stickSide > 0 ? engine::GameKey::Right : engine::GameKey::Left);
        } else if (m_stickSide != 0 && value < kStickReleased && value > -kStickReleased) {
            m_stickSide = 0;
        }
    }

    void dropController(SDL_JoystickID id) {
        for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
                SDL_GameControllerClose(*it);
                m_controllers.erase(it);
                return;
            }
        }
    }

    void handleWindow(Uint8 what) {
        if (what == SDL_WINDOWEVENT_MINIMIZED && !m_background) {
            m_background = true;
            m_application.applicationDidEnterBackground();
        } else if ((what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN) &&
                   m_background) {
            m_background = false;
            m_application.applicationWillEnterForeground();
        }
    }

    // F11, or Alt+Enter (either Alt, the keypad's Enter too).
    static bool isFullscreenToggle(const SDL_Keysym& key) {
        if (key.sym == SDLK_F11) return true;
        bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
        return enter && (key.mod & KMOD_ALT) != 0;
    }

    // Window coordinates (points) <-> design units.
    WindowMapping mapping() const { return {m_window, *m_renderer}; }

    // What a desktop user expects of a focused edit box: the input method's composition
    // shown as it is typed, Tab (Shift+Tab) to the next (previous) box, Enter to finish,
    // Backspace, and Ctrl+V / Shift+Insert to paste. Typed text itself arrives as
    // SDL_TEXTINPUT. True when the event was the box's.
    bool handleTextEntry(const SDL_Event& event) {
        engine::EditBox* box = engine::EditBox::getFocused();
        if (!box) return false;
        if (event.type == SDL_TEXTEDITING) {
            box->setCompositionText(event.edit.text);
            return true;
        }
        if (event.type != SDL_KEYDOWN) return false;
        const SDL_Keycode key = event.key.keysym.sym;
        const Uint16 mod = event.key.keysym.mod;
        if (!box->getCompositionText().empty()) {
            // The input method owns the keys while it composes.
            return key == SDLK_BACKSPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER ||
                   key == SDLK_TAB;
        }
        if (key == SDLK_TAB) {
            engine::EditBox::focusNext((mod & KMOD_SHIFT) != 0);
            untold("Tab");
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            box->insertText("\n");
            untold("Enter");
        } else if (key == SDLK_BACKSPACE) {
            box->deleteBackward();
            untold("a deletion");
        } else if ((key == SDLK_v && (mod & KMOD_CTRL)) ||
                   (key == SDLK_INSERT && (mod & KMOD_SHIFT))) {
            if (char* clipboard = SDL_GetClipboardText()) {
                box->paste(clipboard);
                SDL_free(clipboard);
                untold("a paste");
            }
        } else {
            return false;
        }
        return true;
    }

    // Text input (and the on-screen keyboard or input method) only while a box has focus;
    // the input method's candidate window opens under the focused box.
    void syncTextInput() {
        engine::EditBox* focused = engine::EditBox::getFocused();
        bool wanted = focused != nullptr;
        if (wanted != static_cast<bool>(SDL_IsTextInputActive())) {
            if (wanted)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
        if (focused && focused != m_textInputBox) {
            engine::Size size = focused->getContentSize();
            SDL_Point low = toWindow(focused->convertToWorldSpace({0, 0}));
            SDL_Point high = toWindow(focused->convertToWorldSpace({size.width, size.height}));
            SDL_Rect rect{std::min(low.x, high.x), std::min(low.y, high.y),
                          std::abs(high.x - low.x), std::abs(high.y - low.y)};
            SDL_SetTextInputRect(&rect);
        }
        m_textInputBox = focused;
    }

    // Design units -> whole window coordinates (points).
    SDL_Point toWindow(engine::Vec2 point) const {
        engine::Vec2 window = mapping().toWindow(point);
        return {static_cast<int>(std::lround(window.x)), static_cast<int>(std::lround(window.y))};
    }

    const Options& m_options;
    GameApplication& m_application;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<engine::SdlRenderer> m_renderer;
    std::optional<Fullscreen> m_fullscreen;
    std::pair<int, int> m_windowedSize;
    MouseTouch m_mouse;
    bool m_background = false;
    engine::EditBox* m_textInputBox = nullptr;  // compared only, never dereferenced
    bool m_controllersOn = false;
    std::vector<SDL_GameController*> m_controllers;
    int m_stickSide = 0;  // -1 left, 1 right, 0 centred
    Recorder* m_recorder = nullptr;
};

}  // namespace

void pushWindowClose() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

int runDesktop(const Options& options, GameApplication& application,
               const std::function<bool()>& launch, ScriptRunner* script,
               DesktopJavaSide* javaSide) {
    DesktopWindow window(options, application);
    if (!window.open()) return 1;
    auto& director = engine::Director::getInstance();
    // Notices are shown over the window; the callback goes before the window does, on
    // every way out of here.
    struct NoticeGuard {
        DesktopJavaSide* side;
        ~NoticeGuard() {
            if (side) side->setNoticeCallback(nullptr);
        }
    } noticeGuard{javaSide};
    if (javaSide) {
        SDL_Window* sdlWindow = window.window();
        javaSide->setNoticeCallback([sdlWindow](const std::string& title, const std::string& text) {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                     sdlWindow);
        });
    }
    if (!launch()) return 1;
    window.renderer().setDesignSize(director.getWinSize());
    director.setRenderer(&window.renderer());
    std::optional<Recorder> recorder;
    if (!options.recordFile.empty()) {
        recorder.emplace(options.seed.value_or(0), options.frameWidth, options.frameHeight);
        window.setRecorder(&*recorder);
    }

    long framesLeft = options.frames.value_or(-1);
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!director.isEnded()) {
        window.pumpEvents();
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = std::min(static_cast<double>(now - last) / frequency, kMaxFrameSeconds);
        last = now;
        // A recording replays headless, where every frame is exactly one interval.
        if (recorder) dt = director.getAnimationInterval();
        bool scriptRunning = script && !script->finished();
        if (scriptRunning) script->beforeFrame();
        if (!scriptRunning && framesLeft >= 0 && framesLeft-- == 0) break;
        if (recorder) recorder->beforeFrame();
        director.mainLoop(static_cast<float>(dt));

        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        double rest = director.getAnimationInterval() - spent;
        if (rest > 0) SDL_Delay(static_cast<Uint32>(rest * 1000));
    }
    director.setRenderer(nullptr);
    window.rememberWindowSize();
    if (recorder) {
        std::string error;
        if (!recorder->save(options.recordFile, &error)) {
            engine::logError("%s", error.c_str());
            return 1;
        }
    }
    if (script && !script->error().empty()) return 1;
    return 0;
}

}  // namespace frontend
