#pragma once
// Plays an automation script against the running game, one frame at a time: the front
// end calls beforeFrame() before every Director frame. `wait S` lets round(S x 60) frames
// pass; every input command (down, move, up, back) takes one frame, so that the game
// sees its input before the next command, and a tap or a press two (down, then up; a
// press finds its node when it runs and fails the script when it finds none); a swipe
// spreads its moves over its duration (0.1 s when none is given); the other commands
// take no time.

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/Types.h"
#include "frontend/Script.h"

namespace frontend {

// What the runner asks of the front end for the commands it cannot do itself.
struct ScriptHost {
    std::function<bool(const std::string& path, std::string* error)> screenshot;
    std::function<bool(const std::string& path, std::string* error)> dump;
    // The player closes the window (desktop: a real close event; headless: the quit
    // request the window's close makes).
    std::function<void()> close;
};

class ScriptRunner {
public:
    ScriptRunner(Script script, ScriptHost host);

    // Runs the commands due before the next frame. Returns false when the script ended
    // without needing another frame.
    bool beforeFrame();
    // True when every command has run (or a command failed, or `quit` ran).
    bool finished() const;
    // Set when a command failed ("script line N: reason"); the script stops there.
    const std::string& error() const { return m_error; }
    bool quitRequested() const { return m_quit; }

private:
    struct InputStep {
        enum class Kind { Began, Moved, Ended, Back } kind;
        engine::Vec2 point;
    };
    // Returns true when the command needs the coming frame.
    bool run(const ScriptCommand& command);
    void tapAt(engine::Vec2 point);
    bool press(const ScriptCommand& command);
    void planSwipe(const ScriptCommand& command);
    void deliver(const InputStep& step);
    void fail(const ScriptCommand& command, const std::string& reason);

    Script m_script;
    ScriptHost m_host;
    std::size_t m_next = 0;
    long m_framesToWait = 0;
    // While set, frames run until the HTTP client has no request in flight or this
    // real-time deadline passes.
    std::optional<std::chrono::steady_clock::time_point> m_repliesDeadline;
    std::deque<InputStep> m_pendingInput;
    std::string m_error;
    bool m_quit = false;
};

}  // namespace frontend
