#pragma once
// The recorder behind --record FILE: the player's input on the desktop becomes an
// automation script (frontend/Script.h) that replays the same play headless, for bug
// reports. The script starts with comment lines naming the seed and the frame size and
// the command that replays it.
//
// It stands between the window's events and the Director: the desktop loop hands it each
// input (touches in design units, the back key, typed text) and calls beforeFrame() before
// every frame, which passes at most one touch or key to the Director, so that each lands
// on the frame the script's command gives it (the script spends a frame per input; moves
// waiting behind one another are merged into the last). The desktop loop runs fixed
// 1/60 s frames while recording, as the headless one does. Main thread only.

#include <deque>
#include <string>

#include "engine/KeypadDispatcher.h"
#include "engine/Types.h"

namespace frontend {

class Recorder {
public:
    Recorder(unsigned seed, int frameWidth, int frameHeight);

    void touchBegan(engine::Vec2 point);
    void touchMoved(engine::Vec2 point);
    void touchEnded(engine::Vec2 point);
    void backKey();
    void gameKey(engine::GameKey key);
    // Text typed into the focused edit box (it reaches the box at once, as on the desktop);
    // pieces typed before the next input are written as one text command.
    void text(const std::string& utf8);
    // A key of the focused edit box the script cannot express (a deletion, Enter, Tab):
    // the script names it in a comment where it happened, and the log says so once.
    void untold(const std::string& what);

    // Before every frame: delivers the next waiting input to the Director and writes it.
    void beforeFrame();
    // The script so far, with a wait for the frames since the last input.
    std::string script() const;
    // Writes script() to `path` (atomically); false with *error on failure.
    bool save(const std::string& path, std::string* error) const;

    long framesSeen() const { return m_frame; }

private:
    struct Input {
        enum class Kind { Began, Moved, Ended, Back, GameKey } kind;
        engine::Vec2 point;
        engine::GameKey key = engine::GameKey::Left;
    };
    // Writes the wait up to the frame now beginning.
    void catchUp();
    // Writes the text typed since the last command.
    void flushText();
    void write(const std::string& command);
    // "wait S" for that many frames ("" for none).
    static std::string waitText(long frames);

    unsigned m_seed;
    int m_width;
    int m_height;
    std::deque<Input> m_waiting;
    std::string m_lines;        // commands written so far
    std::string m_pendingText;  // typed since the last command
    long m_frame = 0;           // frames begun
    long m_scriptFrame = 0;     // frames the written commands take
    bool m_untoldLogged = false;
};

}  // namespace frontend
