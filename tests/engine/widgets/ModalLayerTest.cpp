// The modal panel base: it claims every touch at the modal priority and hides it from
// everything beneath; it offers each touch to its parts in the order they were added, and
// a part that claimed it hears its moves and its end or cancel (or, where the panel asks
// for it, the end reaches the first claimer only); a part may close the panel mid-touch.

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ModalPanel.h"
#include "engine/ModalLayer.h"
#include "engine/Scene.h"
#include "engine/TouchDispatcher.h"

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// A part that writes every call into a shared journal and claims touches when told to.
struct Part : TouchDelegate {
    Part(Journal* journal, std::string name, bool claims)
        : journal(journal), name(std::move(name)), claims(claims) {}
    bool onTouchBegan(Touch*) override {
        note("began");
        return claims;
    }
    void onTouchMoved(Touch*) override { note("moved"); }
    void onTouchEnded(Touch*) override {
        note("ended");
        if (onEnded) onEnded();
    }
    void onTouchCancelled(Touch*) override { note("cancelled"); }
    void note(const char* phase) { journal->push_back(name + ":" + phase); }

    Journal* journal;
    std::string name;
    bool claims;
    std::function<void()> onEnded;
};

// A panel that hands a touch's end to its first claimer only, as the message box does.
class FirstClaimerPanel : public ModalLayer {
public:
    static FirstClaimerPanel* create() { return createAutoreleased<FirstClaimerPanel>(); }
    bool init() override {
        if (!ModalLayer::init()) return false;
        setEndDelivery(EndDelivery::FirstClaimer);
        return true;
    }
};

class ModalLayerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_scene = runScene(Scene::create());
    }
    // Down, one move and up at one point, a frame each; or cancelled instead of up.
    static void touch(bool cancel = false) {
        director().queueTouchBegan({10, 10});
        runFrames(1);
        director().queueTouchMoved({12, 12});
        runFrames(1);
        if (cancel)
            director().queueTouchCancelled({12, 12});
        else
            director().queueTouchEnded({12, 12});
        runFrames(1);
    }
    template <typename Panel = ModalPanel>
    Panel* standPanel(std::initializer_list<Part*> parts) {
        Panel* panel = Panel::create();
        for (Part* part : parts)
            panel->addModalPart(part);
        m_scene->addChild(panel);
        runFrames(1);
        return panel;
    }
    Scene* m_scene = nullptr;
    Journal m_journal;
};

TEST_F(ModalLayerTest, ClaimsEveryTouchAtTheModalPriorityAndHidesItFromWhatIsBeneath) {
    Part beneath(&m_journal, "beneath", true);
    director().getTouchDispatcher()->addTargetedDelegate(&beneath, -128, false);
    ModalPanel* panel = standPanel({});
    EXPECT_EQ(panel->getTouchPriority(), ModalLayer::kModalTouchPriority);
    EXPECT_EQ(ModalLayer::kModalTouchPriority, -129);
    touch();
    EXPECT_EQ(m_journal, Journal{}) << "a touch on no part is still the panel's";

    panel->removeFromParent();
    touch();
    EXPECT_EQ(m_journal, (Journal{"beneath:began", "beneath:moved", "beneath:ended"}))
        << "a closed panel claims nothing";
    director().getTouchDispatcher()->removeDelegate(&beneath);
}

TEST_F(ModalLayerTest, OffersEachTouchToItsPartsInOrderAndFollowsTheClaimers) {
    Part first(&m_journal, "first", true), passer(&m_journal, "passer", false),
        second(&m_journal, "second", true);
    struct Case {
        const char* what;
        bool firstClaimerOnly;
        bool cancel;
        Journal expected;
    };
    const Case cases[] = {
        {"end to every claimer",
         false,
         false,
         {"first:began", "passer:began", "second:began", "first:moved", "second:moved",
          "first:ended", "second:ended"}},
        {"end to the first claimer only",
         true,
         false,
         {"first:began", "passer:began", "second:began", "first:moved", "second:moved",
          "first:ended"}},
        {"cancel to every claimer, whatever the end delivery",
         true,
         true,
         {"first:began", "passer:began", "second:began", "first:moved", "second:moved",
          "first:cancelled", "second:cancelled"}},
    };
    for (const Case& c : cases) {
        ModalLayer* panel = c.firstClaimerOnly
                                ? static_cast<ModalLayer*>(
                                      standPanel<FirstClaimerPanel>({&first, &passer, &second}))
                                : standPanel({&first, &passer, &second});
        m_journal.clear();
        touch(c.cancel);
        EXPECT_EQ(m_journal, c.expected) << c.what;
        panel->removeFromParent();
        runFrames(1);
    }
}

TEST_F(ModalLayerTest, ARemovedPartHearsNoMore) {
    Part kept(&m_journal, "kept", true), dropped(&m_journal, "dropped", true);
    ModalPanel* panel = standPanel({&kept, &dropped});
    director().queueTouchBegan({10, 10});
    runFrames(1);
    panel->removeModalPart(&dropped);
    director().queueTouchEnded({10, 10});
    runFrames(1);
    EXPECT_EQ(m_journal, (Journal{"kept:began", "dropped:began", "kept:ended"}));

    m_journal.clear();
    panel->clearModalParts();
    touch();
    EXPECT_EQ(m_journal, Journal{});
}

TEST_F(ModalLayerTest, APartMayCloseThePanelWhileTheTouchEnds) {
    Part closer(&m_journal, "closer", true), after(&m_journal, "after", true);
    ModalPanel* panel = standPanel({&closer, &after});
    closer.onEnded = [panel] { panel->removeFromParent(); };
    touch();
    EXPECT_EQ(m_journal, (Journal{"closer:began", "after:began", "closer:moved", "after:moved",
                                  "closer:ended", "after:ended"}));
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    EXPECT_FALSE(director().getTouchDispatcher()->isRegistered(panel));
}

TEST_F(ModalLayerTest, APanelOpenedOverAnotherTakesTheTouches) {
    Part lower(&m_journal, "lower", true), upper(&m_journal, "upper", true);
    standPanel({&lower});
    ModalPanel* top = standPanel({&upper});
    touch();
    EXPECT_EQ(m_journal, (Journal{"upper:began", "upper:moved", "upper:ended"}));

    m_journal.clear();
    top->removeFromParent();
    touch();
    EXPECT_EQ(m_journal, (Journal{"lower:began", "lower:moved", "lower:ended"}));
}

}  // namespace
