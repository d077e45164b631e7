#pragma once
// The monkey: seeded random input over whatever screen is showing, for the headless front
// end (--monkey SEED --events N). An event is one gesture: a tap, a swipe, a drag, the back
// or menu key, a game key, text for the focused edit box, a pause of a few frames, or (with
// a small weight, so that menus are got past) a tap on one of the screen's own buttons.
// Every choice comes from the game's generator (engine::Random, seeded with SEED by the
// front end), and the headless frames are exactly 1/60 s, so a seed replays exactly.
//
// It never quits the game: while the quit confirmation stands, its one event is a tap on
// the confirmation's cancel button (a box that stays through kCancelsBeforeFailing of them
// is a failure: the player could not answer it either). After every frame it watches the screen: a
// game that ends, or a screen without any visible change for kStuckFrames frames while at least
// kStuckEvents events arrive, is a failure.
//
// runMonkey() runs it in a watched child process, so that a crash or a sanitizer report
// still ends with one last line naming the seed and the event number.

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Node;
}

namespace frontend {

class Monkey {
public:
    // A stuck screen: this many frames (60 s of game time) without a visible change...
    static constexpr long kStuckFrames = 3600;
    // ...while at least this many events arrived.
    static constexpr long kStuckEvents = 100;
    // A quit confirmation still standing after this many taps on its cancel button.
    static constexpr long kCancelsBeforeFailing = 50;

    Monkey(unsigned seed, long events);

    // One frame of 1/60 s under the monkey: settleReplies() (SettleReplies.h, so that a
    // seed's replies land on the same frames in every run), beforeFrame(), the Director's
    // frame, afterFrame().
    void step();
    // The input of the coming frame, queued on the Director.
    void beforeFrame();
    // Watches the frame just run: visited screens, visible change, the game's end.
    void afterFrame();
    // Every event sent and its gesture done, or a failure.
    bool finished() const;

    // Why the run failed; empty while it has not.
    const std::string& failure() const { return m_failure; }
    // Events begun so far (the one under way included).
    long eventsSent() const { return m_eventsSent; }
    long frames() const { return m_frames; }
    // The screens seen, in the order first seen.
    const std::vector<std::string>& screens() const { return m_screenOrder; }
    long quitConfirmationsCancelled() const { return m_cancelled; }
    // "monkey: seed S: N events, F frames, K screens visited (A, B), Q quit confirmations
    // answered with cancel".
    std::string summary() const;

    // Called with the event number as each event begins (the watchdog's record).
    void setEventHook(std::function<void(long event)> hook) { m_eventHook = std::move(hook); }

private:
    struct Step {
        enum class Kind { Began, Moved, Ended, Back, Menu, GameKey, Text, Idle };
        Step(Kind kind, engine::Vec2 point = {}, int key = 0, std::string text = {})
            : kind(kind), point(point), key(key), text(std::move(text)) {}
        Kind kind;
        engine::Vec2 point;
        int key;  // engine::GameKey for GameKey; frames for Idle
        std::string text;
    };

    void planEvent();
    void planTap(engine::Vec2 point);
    void planSwipe();
    void planDrag();
    void planButtonTap();
    void planText();
    void deliver(const Step& step);
    engine::Vec2 randomPoint() const;
    void fail(const std::string& reason);

    unsigned m_seed;
    long m_events;
    long m_eventsSent = 0;
    long m_frames = 0;
    long m_cancelled = 0;
    std::deque<Step> m_steps;
    long m_idleFrames = 0;
    std::string m_failure;
    std::set<std::string> m_screens;
    std::vector<std::string> m_screenOrder;
    std::uint64_t m_lastLook = 0;
    long m_unchangedFrames = 0;
    long m_eventsUnchanged = 0;
    const void* m_lastBox = nullptr;  // the quit confirmation last answered
    long m_cancelsOfBox = 0;
    std::function<void(long)> m_eventHook;
};

// Runs the game headless under the monkey (the front end has configured the services and
// seeded the generator; `launch` starts the game) in a child process that the caller's
// process watches. Returns the exit status: 0 with the summary as the last line on
// standard output; 1 for a failure the monkey saw, a crash or a sanitizer report, with
// "monkey: FAILED at event E of seed S: REASON" as the last line on standard error. Both
// processes return from here (the child first), so each ends through main as usual.
// `finish` runs in the child after a run without failure (the --dump and --screenshot
// outputs); false from it fails the run.
int runMonkey(unsigned seed, long events, const std::function<bool()>& launch,
              const std::function<bool()>& finish = {});

}  // namespace frontend
