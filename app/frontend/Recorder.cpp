/*
 * Queues the player's input, hands it to the Director one entry a frame and writes each entry as a
 * script command when it is delivered. Two counts keep the timing: the frames begun and the frames
 * the written lines account for; their difference becomes a wait line before the next thing
 * written. Typed text skips the queue and gathers until a command or an untold key flushes it. The
 * finished script is built on a copy, so recording can go on afterwards.
 */
#include "frontend/Recorder.h"

#include <algorithm>
#include <charconv>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Text.h"

namespace frontend {
namespace {

// Turns frame counts into the seconds of a wait line, so it must match the fixed frame step of the
// recording loop; another rate would stretch or shrink every pause.
constexpr double kFramesPerSecond = 60.0;

// The shortest text that reads back as the same float.
std::string number(float value) {
#if defined(__cpp_lib_to_chars)
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
    return std::string(text, result.ptr);
#else
    return engine::shortestText(value);
#endif
}

const char* keyName(engine::GameKey key) {
    switch (key) {
        case engine::GameKey::Left:
            return "left";
        case engine::GameKey::Right:
            return "right";
        case engine::GameKey::Action:
            return "action";
        case engine::GameKey::Pause:
            return "pause";
    }
    return "pause";
}

std::string pointText(engine::Vec2 point) {
    return number(point.x) + " " + number(point.y);
}

}  // namespace

Recorder::Recorder(unsigned seed, int frameWidth, int frameHeight)
    : m_seed(seed), m_width(frameWidth), m_height(frameHeight) {}

void Recorder::touchBegan(engine::Vec2 point) {
    m_waiting.push_back({Input::Kind::Began, point});
}

void Recorder::touchMoved(engine::Vec2 point) {
    // A move waiting behind another is merged into it: only the last position counts.
    if (!m_waiting.empty() && m_waiting.back().kind == Input::Kind::Moved) {
        // Only the back of the queue is looked at, so moves never merge across another input:
        // began, move, move, ended becomes began, move, ended.
        m_waiting.back().point = point;
        return;
    }
    m_waiting.push_back({Input::Kind::Moved, point});
}

void Recorder::touchEnded(engine::Vec2 point) {
    m_waiting.push_back({Input::Kind::Ended, point});
}

void Recorder::backKey() {
    m_waiting.push_back({Input::Kind::Back, {}});
}

void Recorder::gameKey(engine::GameKey key) {
    m_waiting.push_back({Input::Kind::GameKey, {}, key});
}

// Pieces typed one after another (a key a piece) are written as one text command where
// the first arrived: the script trims a text, so a blank typed on its own would be lost.
void Recorder::text(const std::string& utf8) {
    // The wait is written when the first piece arrives, which fixes the text's place in time; the
    // text line follows at the flush. Typed at frame 12 of a fresh recording with a command at
    // frame 42, this gives "wait 0.2", the text, "wait 0.5", then the command.
    if (m_pendingText.empty()) catchUp();
    m_pendingText += utf8;
}

void Recorder::flushText() {
    if (m_pendingText.empty()) return;
    m_lines += "text " + m_pendingText + "\n";
    const char* blanks = " \t\r\n";
    if (std::string(blanks).find(m_pendingText.front()) != std::string::npos ||
        std::string(blanks).find(m_pendingText.back()) != std::string::npos)
        m_lines += "# the text above began or ended with blanks, which the script drops\n";
    m_pendingText.clear();
}

void Recorder::untold(const std::string& what) {
    // The flush comes first because the wait leading up to the pending text is already written;
    // catching up before it would move the text later.
    flushText();
    catchUp();
    m_lines += "# " + what + " in the edit box here: the script cannot replay it\n";
    if (!m_untoldLogged)
        engine::log("--record: %s in an edit box is not in the script (it types text only)",
                    what.c_str());
    m_untoldLogged = true;
}

void Recorder::beforeFrame() {
    if (!m_waiting.empty()) {
        const Input input = m_waiting.front();
        m_waiting.pop_front();
        engine::Director& director = engine::Director::getInstance();
        switch (input.kind) {
            case Input::Kind::Began:
                director.queueTouchBegan(input.point);
                write("down " + pointText(input.point));
                break;
            case Input::Kind::Moved:
                director.queueTouchMoved(input.point);
                write("move " + pointText(input.point));
                break;
            case Input::Kind::Ended:
                director.queueTouchEnded(input.point);
                write("up " + pointText(input.point));
                break;
            case Input::Kind::Back:
                director.queueBackKey();
                write("back");
                break;
            case Input::Kind::GameKey:
                director.queueGameKey(input.key);
                write(std::string("key ") + keyName(input.key));
                break;
        }
    }
    // Counted after the delivery, so that write() still sees the number of the frame now
    // beginning. Frames without input count too and turn into the next wait.
    ++m_frame;
}

// The command goes before the frame now beginning, and takes it.
void Recorder::write(const std::string& command) {
    flushText();
    catchUp();
    m_lines += command + "\n";
    m_scriptFrame = m_frame + 1;
}

// With 90 frames begun and 60 accounted for, this adds "wait 0.5" and brings the script's count to
// 90. When both counts agree it adds nothing, so inputs on consecutive frames stand without a wait
// between them.
void Recorder::catchUp() {
    m_lines += waitText(m_frame - m_scriptFrame);
    m_scriptFrame = std::max(m_scriptFrame, m_frame);
}

std::string Recorder::waitText(long frames) {
    if (frames <= 0) return "";
    const double seconds = static_cast<double>(frames) / kFramesPerSecond;
    return "wait " + number(static_cast<float>(seconds)) + "\n";
}

std::string Recorder::script() const {
    const std::string size = std::to_string(m_width) + "x" + std::to_string(m_height);
    std::string text = "# Recorded by hoofcharge --record: seed " + std::to_string(m_seed) +
                       ", frame " + size + ", " + std::to_string(m_frame) + " frames.\n" +
                       "# Replay: hoofcharge --headless --seed " + std::to_string(m_seed) +
                       " --frame-size " + size + " --script FILE\n" + m_lines;
    // Text still gathering is added to the copy only; m_pendingText stays, so a later flush writes
    // it once. Inputs still in the queue are left out, as they have not reached the Director.
    if (!m_pendingText.empty()) text += "text " + m_pendingText + "\n";
    return text + waitText(m_frame - m_scriptFrame);
}

bool Recorder::save(const std::string& path, std::string* error) const {
    if (engine::FileUtils::writeFileAtomically(path, script())) return true;
    *error = "--record: cannot write the script to " + path;
    return false;
}

}  // namespace frontend
