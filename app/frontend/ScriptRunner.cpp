/*
 * Turns a parsed script into queued input and direct calls, as a small state machine advanced
 * before each frame. beforeFrame first serves whatever an earlier command left behind (a replies
 * deadline, frames to wait, input steps) and only then lets run take further commands, until one
 * of them needs the coming frame. New commands start only when those three are clear, so at most
 * one of them is active at a time. Touches and the back key go through deliver to the Director's
 * queue. A failure is kept in m_error, which ends the script.
 */
#include "frontend/ScriptRunner.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"

namespace frontend {
namespace {

constexpr double kFramesPerSecond = 60.0;
constexpr float kDefaultSwipeSeconds = 0.1f;

// The names of the script's `key` command (checked when the script was read).
engine::GameKey gameKeyNamed(const std::string& name) {
    if (name == "left") return engine::GameKey::Left;
    if (name == "right") return engine::GameKey::Right;
    if (name == "action") return engine::GameKey::Action;
    // Any other name ends up as Pause, so a key name added to the script needs a line of its own
    // above.
    return engine::GameKey::Pause;
}

// Rounds to the nearest frame: 0.5 s gives 30, 0.01 s (0.6 of a frame) gives 1, and 0.005 s (0.3)
// gives 0, which a wait treats as nothing to do.
long framesFor(double seconds) {
    return std::lround(seconds * kFramesPerSecond);
}

}  // namespace

using Kind = ScriptCommand::Kind;

ScriptRunner::ScriptRunner(Script script, ScriptHost host)
    : m_script(std::move(script)), m_host(std::move(host)) {}

bool ScriptRunner::finished() const {
    return m_quit || !m_error.empty() ||
           (m_next >= m_script.commands.size() && m_framesToWait == 0 && m_pendingInput.empty());
}

bool ScriptRunner::beforeFrame() {
    if (m_repliesDeadline) {
        if (engine::HttpClient::getInstance().inFlight() > 0 &&
            std::chrono::steady_clock::now() < *m_repliesDeadline) {
            // Real time for the server, one frame at a time for the game.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        }
        m_repliesDeadline.reset();
    }
    if (m_framesToWait > 0) {
        --m_framesToWait;
        return true;
    }
    // One step a frame: a tap's release goes out here, on the frame after its press.
    if (!m_pendingInput.empty()) {
        deliver(m_pendingInput.front());
        m_pendingInput.pop_front();
        return true;
    }
    // m_next moves on before the command runs, so none runs twice. finished() is asked again each
    // time because a failed command or a quit returns false and must still stop the loop.
    while (!finished() && m_next < m_script.commands.size()) {
        if (run(m_script.commands[m_next++])) return true;
    }
    return false;
}

bool ScriptRunner::run(const ScriptCommand& command) {
    const auto& n = command.numbers;
    switch (command.kind) {
        case Kind::Wait: {
            long frames = framesFor(n[0]);
            if (frames == 0) return false;
            m_framesToWait = frames - 1;  // the coming frame is the first
            return true;
        }
        case Kind::Replies:
            // The limit is real time, not frames. It is first checked in the next beforeFrame, so
            // one frame runs even when nothing is in flight.
            m_repliesDeadline = std::chrono::steady_clock::now() +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(n.empty() ? 10.0 : n[0]));
            return true;
        case Kind::Tap:
            tapAt({n[0], n[1]});
            return true;
        case Kind::Press:
            return press(command);
        case Kind::Swipe:
            // The queue is empty here and the plan holds at least a press, a move and a release,
            // so front() is valid.
            planSwipe(command);
            deliver(m_pendingInput.front());
            m_pendingInput.pop_front();
            return true;
        case Kind::Down:
            deliver({InputStep::Kind::Began, {n[0], n[1]}});
            return true;
        case Kind::Move:
            deliver({InputStep::Kind::Moved, {n[0], n[1]}});
            return true;
        case Kind::Up:
            deliver({InputStep::Kind::Ended, {n[0], n[1]}});
            return true;
        case Kind::Back:
            deliver({InputStep::Kind::Back, {}});
            return true;
        case Kind::Key:
            engine::Director::getInstance().queueGameKey(gameKeyNamed(command.text));
            return true;
        case Kind::Text:
            if (engine::EditBox* box = engine::EditBox::getFocused()) {
                box->insertText(command.text);
            } else {
                engine::log("script line %d: no edit box has the focus; text ignored",
                            command.line);
            }
            return false;
        case Kind::Setting: {
            auto& store = engine::UserDefault::getInstance();
            if (command.value == "true" || command.value == "false") {
                store.setBoolForKey(command.text, command.value == "true");
            } else {
                store.setStringForKey(command.text, command.value);
            }
            return false;
        }
        case Kind::Row:
            GameGlobal::getInstance()->m_plannedRows.push_back(command.row);
            return false;
        case Kind::Screenshot:
        case Kind::Dump: {
            auto& action = command.kind == Kind::Dump ? m_host.dump : m_host.screenshot;
            std::string reason;
            if (!action || !action(command.text, &reason)) fail(command, reason);
            return false;
        }
        case Kind::Close:
            if (m_host.close) m_host.close();
            return true;
        case Kind::Quit:
            m_quit = true;
            engine::Director::getInstance().end();
            return false;
    }
    return false;
}

void ScriptRunner::tapAt(engine::Vec2 point) {
    deliver({InputStep::Kind::Began, point});
    m_pendingInput.push_back({InputStep::Kind::Ended, point});
}

bool ScriptRunner::press(const ScriptCommand& command) {
    std::string reason;
    // The point is fixed here for both halves of the tap, so the release lands on it even if the
    // node moves in the frame between.
    std::optional<engine::Vec2> point = pressPoint(command.query, &reason);
    if (!point) {
        fail(command, "press " + command.query.describe() + ": " + reason);
        return false;
    }
    tapAt(*point);
    return true;
}

void ScriptRunner::planSwipe(const ScriptCommand& command) {
    const auto& n = command.numbers;
    engine::Vec2 from(n[0], n[1]);
    engine::Vec2 to(n[2], n[3]);
    float seconds = n.size() == 5 ? n[4] : kDefaultSwipeSeconds;
    // At least one move, which also keeps the division below from being by zero. The default 0.1 s
    // gives 6 moves, so with its press and release the swipe takes 8 frames.
    long moves = std::max(1L, framesFor(seconds));
    m_pendingInput.push_back({InputStep::Kind::Began, from});
    for (long i = 1; i <= moves; ++i) {
        // Starts at 1/moves, as the press already stands at the starting point: x from 100 to 160
        // in 6 moves gives 110, 120 and so on up to 160.
        float t = static_cast<float>(i) / static_cast<float>(moves);
        m_pendingInput.push_back({InputStep::Kind::Moved, from + (to - from) * t});
    }
    m_pendingInput.push_back({InputStep::Kind::Ended, to});
}

void ScriptRunner::deliver(const InputStep& step) {
    auto& director = engine::Director::getInstance();
    switch (step.kind) {
        case InputStep::Kind::Began:
            director.queueTouchBegan(step.point);
            break;
        case InputStep::Kind::Moved:
            director.queueTouchMoved(step.point);
            break;
        case InputStep::Kind::Ended:
            director.queueTouchEnded(step.point);
            break;
        case InputStep::Kind::Back:
            director.queueBackKey();
            break;
    }
}

void ScriptRunner::fail(const ScriptCommand& command, const std::string& reason) {
    m_error = "script line " + std::to_string(command.line) + ": " + reason;
    engine::logError("%s", m_error.c_str());
}

}  // namespace frontend
