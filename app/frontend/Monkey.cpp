/*
 * Plays the game with random input and reports when it ends by itself, gets stuck or crashes. A
 * step settles the replies, delivers at most one planned touch, key or text, runs one Director
 * frame and then compares a hash of the visible tree with the last one. An event is planned as a
 * queue of steps, and the next one waits until the queue and any idle frames are used up.
 * runMonkey forks first: the child plays while the parent waits, and shared memory carries the
 * event number and failure reason to the parent, even after a crash.
 */
#include "frontend/Monkey.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <typeinfo>

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Label.h"
#include "engine/ModalLayer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "frame/MsgBox.h"
#include "frame/Tags.h"
#include "frontend/QuitSignals.h"
#include "frontend/SettleReplies.h"
#include "menus/GameLogin.h"

namespace frontend {
namespace {

// Event weights, out of their sum.
enum Event { kTap, kButton, kSwipe, kDrag, kBack, kMenu, kGameKey, kText, kIdle, kEventKinds };
// In the order of the enum; a kind added there without a weight here gets 0 and is never picked.
// The sum is 1000, so 300 means 30% of the events.
constexpr int kWeights[kEventKinds] = {300, 150, 200, 80, 50, 10, 60, 30, 120};
// How far outside the design area a random point may fall (design units).
constexpr int kMargin = 20;

// Gives 0 to n - 1, so n must be above 0. The draws come from the engine's generator, which makes
// a run repeatable from its seed; adding or removing a draw shifts the ones after it, and an old
// seed then plays differently.
int pick(int n) {
    return engine::Random::nextMod(n);
}

// Walks the weights, taking each off the roll until the rest falls inside one. A roll of 470
// leaves 170 after kTap and 20 after kButton, which is below 200, so it gives kSwipe.
Event pickEvent() {
    int total = 0;
    for (int weight : kWeights)
        total += weight;
    int roll = pick(total);
    for (int kind = 0; kind < kEventKinds; ++kind) {
        if (roll < kWeights[kind]) return static_cast<Event>(kind);
        roll -= kWeights[kind];
    }
    // Not reached for a roll below the total; it only gives the function a return on every path.
    return kIdle;
}

// Folds the bytes in one at a time, xor and then multiply, so the same bytes in another order give
// another hash.
void mix(std::uint64_t* hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        *hash = (*hash ^ bytes[i]) * 1099511628211ull;
}

// Hashes the raw bytes of the value, so it suits plain numbers only: padding or a pointer would
// make equal looks differ.
template <typename T>
void mixValue(std::uint64_t* hash, const T& value) {
    mix(hash, &value, sizeof value);
}

void mixText(std::uint64_t* hash, const std::string& text) {
    mix(hash, text.data(), text.size());
    // The length marks where a text ends: without it "ab" then "c" would hash like "a" then "bc".
    mixValue(hash, text.size());
}

// What the player sees of a node and its visible children, as one number.
void look(const engine::Node& node, std::uint64_t* hash) {
    // A hidden node adds nothing, nor do its children, so changes inside a hidden subtree do not
    // count as progress.
    if (!node.isVisible()) return;
    mixText(hash, typeid(node).name());
    const float numbers[] = {node.getPositionX(),
                             node.getPositionY(),
                             node.getScaleX(),
                             node.getScaleY(),
                             node.getRotation(),
                             node.getContentSize().width,
                             node.getContentSize().height};
    mix(hash, numbers, sizeof numbers);
    mixValue(hash, node.getOpacity());
    mixText(hash, node.getPictureName());
    mixText(hash, node.getDisplayText());
    for (const engine::Node* child : node.getChildren())
        look(*child, hash);
    // Hidden children are in this count, so adding or removing one still changes the hash.
    mixValue(hash, node.getChildren().size());
}

// Depth-first search for exactly this text; hidden nodes are searched too.
bool showsText(const engine::Node& node, const std::string& text) {
    if (node.getDisplayText() == text) return true;
    for (const engine::Node* child : node.getChildren())
        if (showsText(*child, text)) return true;
    return false;
}

// The quit confirmation standing in the running scene, if any.
MsgBox* quitConfirmation() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    auto* box = dynamic_cast<MsgBox*>(scene->getChildByTag(MsgBox::kTag));
    // The tag alone fits any message box. A cancel button and the quit question tell this one
    // apart, and planEvent relies on the button not being null.
    if (!box || !box->getCancelBtn() || !showsText(*box, GameLogin::kQuitQuestion)) return nullptr;
    return box;
}

// Climbs to the root, because a hidden ancestor or a disabled control above the node rules it out
// as much as its own state does.
bool shownAndEnabled(const engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
        auto* control = dynamic_cast<const engine::Control*>(node);
        if (control && !control->isEnabled()) return false;
    }
    return true;
}

// Hidden subtrees are skipped whole, while a disabled control's children are still visited and
// then turned down by shownAndEnabled. Buttons covered by a panel are collected too.
void collectButtons(engine::Node* node, std::vector<engine::ControlButton*>* out) {
    if (!node->isVisible()) return;
    if (auto* button = dynamic_cast<engine::ControlButton*>(node))
        if (shownAndEnabled(button)) out->push_back(button);
    for (engine::Node* child : node->getChildren())
        collectButtons(child, out);
}

// The middle of a node's box in scene space (design units).
engine::Vec2 middleOf(const engine::Node& node) {
    const engine::Size& size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

// The visible modal panel standing highest in `node`'s subtree, or null: the children are
// looked at from the last (drawn over the others), a child's own panels before the next
// child. Panels stand in the scene (message boxes, the loading overlay) or in the screen's
// layer (the run's level end panels).
const engine::Node* topPanel(const engine::Node& node) {
    const auto& children = node.getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A hidden child is passed over with everything in it, so a panel that is built but not
        // shown does not name the screen.
        if (!(*it)->isVisible()) continue;
        if (dynamic_cast<const engine::ModalLayer*>(*it)) return *it;
        if (const engine::Node* inner = topPanel(**it)) return inner;
    }
    return nullptr;
}

// The name of the screen showing: the scene's first layer's class and the scene's tag,
// and the class of the panel standing over it, if any ("GameScene#8/GameFaile").
std::string screenName(const engine::Scene& scene) {
    const auto& children = scene.getChildren();
    std::string name = children.empty() ? scene.getTypeName() : children[0]->getTypeName();
    name += "#" + std::to_string(scene.getTag());
    if (const engine::Node* panel = topPanel(scene)) name += "/" + panel->getTypeName();
    return name;
}

}  // namespace

// The seed is kept for the summary only; startServices has already seeded the engine's generator
// with it.
Monkey::Monkey(unsigned seed, long events) : m_seed(seed), m_events(events) {}

// A failure ends the run at once. Otherwise the last event is played out first, with its remaining
// steps and idle frames.
bool Monkey::finished() const {
    return !m_failure.empty() || (m_eventsSent >= m_events && m_steps.empty() && m_idleFrames == 0);
}

void Monkey::fail(const std::string& reason) {
    // The first reason stays, since later ones may only follow from it.
    if (m_failure.empty()) m_failure = reason;
}

engine::Vec2 Monkey::randomPoint() const {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    // The margin counts on both sides: a width of 480 gives 520 values, 0 to 519, which become -20
    // to 499 once kMargin is taken off.
    const int w = static_cast<int>(win.width) + 2 * kMargin;
    const int h = static_cast<int>(win.height) + 2 * kMargin;
    return {static_cast<float>(pick(w) - kMargin), static_cast<float>(pick(h) - kMargin)};
}

void Monkey::step() {
    // The order matters: replies are in before the input, the input is queued before the frame
    // that handles it, and the look is taken after that frame.
    settleReplies();
    beforeFrame();
    engine::Director& director = engine::Director::getInstance();
    director.mainLoop(static_cast<float>(director.getAnimationInterval()));
    afterFrame();
}

void Monkey::beforeFrame() {
    if (!m_failure.empty()) return;
    if (m_idleFrames > 0) {
        --m_idleFrames;
        return;
    }
    if (m_steps.empty() && m_eventsSent < m_events) planEvent();
    if (m_steps.empty()) return;
    // A copy, because pop_front destroys the element before deliver uses it.
    const Step step = m_steps.front();
    m_steps.pop_front();
    deliver(step);
}

void Monkey::planEvent() {
    // Counted before the hook runs, so the number the parent reads is that of the event under way,
    // starting at 1.
    ++m_eventsSent;
    ++m_eventsUnchanged;
    if (m_eventHook) m_eventHook(m_eventsSent);
    if (MsgBox* box = quitConfirmation()) {
        ++m_cancelled;
        // Compared, never dereferenced: the same box still there after many cancels.
        m_cancelsOfBox = box == m_lastBox ? m_cancelsOfBox + 1 : 1;
        m_lastBox = box;
        // The count includes this sighting, so the failure comes only after kCancelsBeforeFailing
        // taps were planned and the box is still there.
        if (m_cancelsOfBox > kCancelsBeforeFailing) {
            fail("the quit confirmation does not close on its cancel button (" +
                 std::to_string(kCancelsBeforeFailing) + " taps on it)");
            return;
        }
        planTap(middleOf(*box->getCancelBtn()));
        return;
    }
    // Forgotten once no confirmation stands, so a later box that happens to get the same address
    // starts its count at 1 again.
    m_lastBox = nullptr;
    switch (pickEvent()) {
        case kTap:
            planTap(randomPoint());
            break;
        case kButton:
            planButtonTap();
            break;
        case kSwipe:
            planSwipe();
            break;
        case kDrag:
            planDrag();
            break;
        case kBack:
            m_steps.emplace_back(Step::Kind::Back);
            break;
        case kMenu:
            m_steps.emplace_back(Step::Kind::Menu);
            break;
        case kGameKey:
            m_steps.emplace_back(Step::Kind::GameKey, engine::Vec2(), pick(4));
            break;
        case kText:
            planText();
            break;
        default:
            // From 1 to 60 frames without input.
            m_steps.emplace_back(Step::Kind::Idle, engine::Vec2(), 1 + pick(60));
            break;
    }
}

// Two steps, so the finger goes down in one frame and up in a later one.
void Monkey::planTap(engine::Vec2 point) {
    m_steps.emplace_back(Step::Kind::Began, point);
    m_steps.emplace_back(Step::Kind::Ended, point);
}

void Monkey::planSwipe() {
    const engine::Vec2 from = randomPoint();
    const engine::Vec2 to = randomPoint();
    const int moves = 2 + pick(11);
    m_steps.emplace_back(Step::Kind::Began, from);
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        // With 4 moves t runs 0.25, 0.5, 0.75, 1: the last move already lies on the end point,
        // where the finger then lifts.
        m_steps.emplace_back(Step::Kind::Moved, from + (to - from) * t);
    }
    m_steps.emplace_back(Step::Kind::Ended, to);
}

void Monkey::planDrag() {
    engine::Vec2 point = randomPoint();
    m_steps.emplace_back(Step::Kind::Began, point);
    for (int moves = 3 + pick(18); moves > 0; --moves) {
        // Each move shifts the point by -30 to 30 on both axes. Nothing clamps it, so a drag may
        // wander beyond the margin.
        point = point +
                engine::Vec2(static_cast<float>(pick(61) - 30), static_cast<float>(pick(61) - 30));
        m_steps.emplace_back(Step::Kind::Moved, point);
    }
    m_steps.emplace_back(Step::Kind::Ended, point);
}

void Monkey::planButtonTap() {
    std::vector<engine::ControlButton*> buttons;
    if (engine::Scene* scene = engine::Director::getInstance().getRunningScene())
        collectButtons(scene, &buttons);
    // Also the case without a running scene. The event still has to plan something, and pick must
    // not get 0.
    if (buttons.empty()) {
        planTap(randomPoint());
        return;
    }
    // Only the point is kept, not the button, which may be gone by the time the steps are
    // delivered.
    planTap(middleOf(*buttons[pick(static_cast<int>(buttons.size()))]));
}

void Monkey::planText() {
    static const char* const kPieces[] = {"a", "Z", "7", "0", " ", "1380000", "狗", "&=%", "\t"};
    std::string text;
    for (int n = 1 + pick(8); n > 0; --n)
        text += kPieces[pick(static_cast<int>(std::size(kPieces)))];
    m_steps.emplace_back(Step::Kind::Text, engine::Vec2(), 0, text);
}

void Monkey::deliver(const Step& step) {
    engine::Director& director = engine::Director::getInstance();
    switch (step.kind) {
        case Step::Kind::Began:
            director.queueTouchBegan(step.point);
            break;
        case Step::Kind::Moved:
            director.queueTouchMoved(step.point);
            break;
        case Step::Kind::Ended:
            director.queueTouchEnded(step.point);
            break;
        case Step::Kind::Back:
            director.queueBackKey();
            break;
        case Step::Kind::Menu:
            director.queueMenuKey();
            break;
        case Step::Kind::GameKey:
            director.queueGameKey(static_cast<engine::GameKey>(step.key));
            break;
        case Step::Kind::Text:
            // The focus is looked up at delivery; with no edit box focused the text is dropped,
            // though the event still counts.
            if (engine::EditBox* box = engine::EditBox::getFocused()) box->insertText(step.text);
            break;
        case Step::Kind::Idle:
            // A key of 1 leaves 0 here, so the next frame already plans a new event.
            m_idleFrames = step.key - 1;  // the coming frame is the first
            break;
    }
}

void Monkey::afterFrame() {
    ++m_frames;
    engine::Director& director = engine::Director::getInstance();
    if (director.isEnded()) {
        fail("the game ended by itself (the monkey never confirms quitting)");
        return;
    }
    engine::Scene* scene = director.getRunningScene();
    if (!scene) return;
    const std::string name = screenName(*scene);
    // The set tells whether the name is new; the vector keeps the order of first visits for the
    // summary.
    if (m_screens.insert(name).second) m_screenOrder.push_back(name);

    std::uint64_t seen = 1469598103934665603ull;
    look(*scene, &seen);
    if (seen != m_lastLook) {
        m_lastLook = seen;
        m_unchangedFrames = 0;
        m_eventsUnchanged = 0;
        return;
    }
    // Both limits must be reached: a long idle stretch has many frames but few events. A swipe
    // counts as one event, and any visible change sets both counts back to 0.
    if (++m_unchangedFrames >= kStuckFrames && m_eventsUnchanged >= kStuckEvents)
        fail("stuck screen " + name + ": no visible change for " +
             std::to_string(m_unchangedFrames) + " frames while " +
             std::to_string(m_eventsUnchanged) + " events arrived");
}

std::string Monkey::summary() const {
    std::string names;
    for (const std::string& screen : m_screenOrder)
        names += (names.empty() ? "" : ", ") + screen;
    return "monkey: seed " + std::to_string(m_seed) + ": " + std::to_string(m_eventsSent) +
           " events, " + std::to_string(m_frames) + " frames, " +
           std::to_string(m_screenOrder.size()) + " screens visited (" + names + "), " +
           std::to_string(m_cancelled) + " quit confirmations answered with cancel";
}

}  // namespace frontend

namespace frontend {
namespace {

// What the watched child leaves for its parent: the event under way and why it failed.
struct Watch {
    long event = 0;
    // A plain array, since a std::string could keep its text in the child's own heap, which the
    // parent cannot read. Left empty, it makes the parent describe the exit status instead.
    char reason[512] = {};
};

// The child's side: the game under the monkey until it is done or fails.
int playMonkey(unsigned seed, long events, const std::function<bool()>& launch,
               const std::function<bool()>& finish, Watch* watch) {
    Monkey monkey(seed, events);
    // Written at each event, so after a crash the page still holds the event that was being
    // played.
    monkey.setEventHook([watch](long event) { watch->event = event; });
    int status = 0;
    if (!launch()) {
        std::snprintf(watch->reason, sizeof watch->reason, "the game did not start");
        return 1;
    }
    // SIGTERM or SIGINT (Ctrl-C) stops the run between two frames.
    while (!monkey.finished() && takeQuitSignal() == 0)
        monkey.step();
    // A signal comes before a failure, and finish runs only when there was neither, so an
    // interrupted or failed run writes no outputs.
    if (const int signal = quitSignalSeen(); signal != 0) {
        std::snprintf(watch->reason, sizeof watch->reason, "stopped by signal %d", signal);
        status = 128 + signal;
    } else if (!monkey.failure().empty()) {
        std::snprintf(watch->reason, sizeof watch->reason, "%s", monkey.failure().c_str());
        status = 1;
    } else if (finish && !finish()) {
        std::snprintf(watch->reason, sizeof watch->reason, "the outputs could not be written");
        status = 1;
    }
    std::printf("%s\n", monkey.summary().c_str());
    std::fflush(stdout);
    return status;
}

// Used only when the child left no reason, as after a crash or a sanitizer's exit at clean-up.
std::string howItEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "crashed (signal " + std::to_string(signal) + ", " + strsignal(signal) + ")";
    }
    return "exit status " + std::to_string(WEXITSTATUS(status)) +
           " (a sanitizer report or a fault above)";
}

}  // namespace

int runMonkey(unsigned seed, long events, const std::function<bool()>& launch,
              const std::function<bool()>& finish) {
    // Shared, so that the child's writes after the fork show up in the parent; ordinary memory
    // would be a separate copy in each process.
    void* page =
        mmap(nullptr, sizeof(Watch), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::fprintf(stderr, "monkey: FAILED at event 0 of seed %u: no memory to watch the run\n",
                     seed);
        return 1;
    }
    auto* watch = new (page) Watch();
    // Empties the output buffers before the fork; the child would otherwise inherit pending text
    // and print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr,
                     "monkey: FAILED at event 0 of seed %u: cannot start the watched run: %s\n",
                     seed, std::strerror(errno));
        return 1;
    }
    // The child returns through main like any run (static clean-up and the leak check
    // included); the parent only waits for it.
    if (child == 0) return playMonkey(seed, events, launch, finish, watch);
    // Polled, so that a signal to this process alone (kill PID) reaches the run it
    // watches too, whether or not it interrupts the wait.
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        // waitpid gives 0 while the child still runs, which keeps the loop going, and an
        // interrupted call is simply tried again.
        if (done == child || (done < 0 && errno != EINTR)) break;
        if (const int signal = takeQuitSignal(); signal != 0) ::kill(child, signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    // The child's own words come first, as they say more than its exit status.
    const std::string reason = watch->reason[0] ? std::string(watch->reason) : howItEnded(status);
    std::fflush(stdout);
    std::fprintf(stderr, "monkey: FAILED at event %ld of seed %u: %s\n", watch->event, seed,
                 reason.c_str());
    return 1;
}

}  // namespace frontend
