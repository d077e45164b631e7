// The message box driven by real touches through the Director's input queue: which button
// closed it, the callback, asking the player on behalf of a screen, the refusal of a
// second box, the dimming layer, the swallowed touches, the pop-up and the text view.

#include "frame/MsgBox.h"

#include "FrameFixture.h"
#include "TouchCounter.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/Layer.h"
#include "engine/ModalLayer.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "frame/MakeBlack.h"

namespace {

using testsupport::TouchCounter;

class MsgBoxTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        m_scene = runScene(engine::Scene::create());
        m_under = TouchCounter::create();
        m_scene->addChild(m_under);
        runFrames(1);
    }

    MsgBox* show(const std::string& text, int buttons, int dim = 1) {
        MsgBoxObj obj;
        obj.msg = text;
        obj.btnNum = buttons;
        obj.isMakeBlack = dim;
        MsgBox* box = MsgBox::create(obj, false);
        if (box) {
            box->setCallbackFun(engine::CallFuncN::create([this](engine::Node* node) {
                m_calledWith = node;
                m_resultSeen = static_cast<MsgBox*>(node)->m_result;
                m_tagStillThere = m_scene->getChildByTag(MsgBox::kTag) == node;
            }));
        }
        runSeconds(0.5);  // past the pop-up
        return box;
    }
    // The centre of a button in scene space.
    static engine::Vec2 centreOf(engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    int makeBlackCount() const {
        int count = 0;
        for (engine::Node* child : m_scene->getChildren())
            if (dynamic_cast<MakeBlack*>(child)) ++count;
        return count;
    }

    // A screen that asks the player something; counts its answers and its own end.
    class Asker : public engine::Node {
    public:
        explicit Asker(int* destroyed) : m_destroyed(destroyed) {}
        ~Asker() override { ++*m_destroyed; }
        void answer(engine::Node* box) { m_answers.push_back(static_cast<MsgBox*>(box)->m_result); }
        std::vector<int> m_answers;

    private:
        int* m_destroyed;
    };

    engine::Scene* m_scene = nullptr;
    TouchCounter* m_under = nullptr;
    engine::Node* m_calledWith = nullptr;
    int m_resultSeen = -1;
    bool m_tagStillThere = false;
};

}  // namespace

TEST_F(MsgBoxTest, EachButtonReportsItsTagAndClosesTheBox) {
    struct Case {
        int buttons;
        engine::ControlButton* (MsgBox::*button)() const;
        int result;
    } cases[] = {
        {1, &MsgBox::getOneBtn, 0},
        {2, &MsgBox::getSureBtn, 1},
        {2, &MsgBox::getCancelBtn, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        m_calledWith = nullptr;
        engine::RefPtr<MsgBox> box = show("选一个", c.buttons);
        ASSERT_TRUE(box);
        EXPECT_EQ(makeBlackCount(), 1);
        engine::ControlButton* button = (box.get()->*c.button)();
        ASSERT_TRUE(button->isVisible());
        tap(centreOf(button));

        EXPECT_EQ(m_calledWith, box.get());
        EXPECT_EQ(m_resultSeen, c.result);
        EXPECT_EQ(box->m_result, c.result);
        EXPECT_TRUE(m_tagStillThere);  // the callback runs before the box goes
        EXPECT_EQ(box->getParent(), nullptr);
        EXPECT_EQ(m_scene->getChildByTag(MsgBox::kTag), nullptr);
        EXPECT_EQ(makeBlackCount(), 0);
        EXPECT_EQ(m_under->m_began, 0);  // every touch was the box's
    }
}

TEST_F(MsgBoxTest, AskingThePlayerCallsTheAskerAndKeepsItWhileTheBoxStands) {
    struct Case {
        int buttons;
        engine::ControlButton* (MsgBox::*button)() const;
        int answer;
    } cases[] = {
        {1, &MsgBox::getOneBtn, 0}, {2, &MsgBox::getSureBtn, 1}, {2, &MsgBox::getCancelBtn, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        int destroyed = 0;
        auto* asker = new Asker(&destroyed);
        MsgBox* box = MsgBox::ask(MsgBox::withText("要吗？", c.buttons), asker, &Asker::answer);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(MsgBox::isShown());
        asker->release();  // the screen's own reference goes: the box keeps it
        EXPECT_EQ(destroyed, 0);
        runSeconds(0.5);
        tap(centreOf((box->*c.button)()));
        EXPECT_FALSE(MsgBox::isShown());
        runFrames(1);  // the pool lets the box go, and with it the asker
        EXPECT_EQ(destroyed, 1);
    }
    // The answers themselves, on an asker that stays.
    int destroyed = 0;
    engine::RefPtr<Asker> asker(new Asker(&destroyed));
    asker->release();
    for (const Case& c : cases) {
        MsgBox* box =
            MsgBox::ask(MsgBox::withText("要吗？", c.buttons), asker.get(), &Asker::answer);
        ASSERT_NE(box, nullptr);
        runSeconds(0.5);
        tap(centreOf((box->*c.button)()));
    }
    EXPECT_EQ(asker->m_answers, (std::vector<int>{0, 1, 2}));
}

TEST_F(MsgBoxTest, AnAskWhileABoxStandsShowsNothingAndLetsTheAskerGo) {
    ASSERT_NE(show("第一个", 1), nullptr);
    int destroyed = 0;
    engine::RefPtr<Asker> asker(new Asker(&destroyed));
    asker->release();
    EXPECT_EQ(MsgBox::ask(MsgBox::withText("第二个", 2), asker.get(), &Asker::answer), nullptr);
    asker.reset();
    EXPECT_EQ(destroyed, 1) << "nothing holds the asker of a refused box";
    EXPECT_EQ(makeBlackCount(), 1);
}

// A panel that opens while the box stands (a level end panel when the run ends under the
// back key's question) lies beneath the box, which stands on top: the box still hears
// its taps first. Found by the monkey (seed 23): the question could not be answered.
TEST_F(MsgBoxTest, APanelOpenedWhileTheBoxStandsDoesNotTakeItsTaps) {
    engine::RefPtr<MsgBox> box = show("确定退出游戏吗？", 2);
    ASSERT_TRUE(box);
    auto* panel = engine::createAutoreleased<engine::ModalLayer>();
    m_scene->addChild(panel);
    runFrames(1);
    tap(centreOf(box->getCancelBtn()));
    EXPECT_EQ(m_resultSeen, MsgBox::kCancelBtnTag);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(panel->getParent(), m_scene);
}

TEST_F(MsgBoxTest, OnlyTheButtonsOfTheCountAreShown) {
    struct Case {
        int buttons;
        bool one, sure, cancel;
    } cases[] = {{1, true, false, false},
                 {2, false, true, true},
                 {0, false, false, false},
                 {3, false, false, false}};
    for (const Case& c : cases) {
        MsgBox* box = show("按钮", c.buttons);
        ASSERT_NE(box, nullptr) << c.buttons;
        EXPECT_EQ(box->getOneBtn()->isVisible(), c.one) << c.buttons;
        EXPECT_EQ(box->getSureBtn()->isVisible(), c.sure) << c.buttons;
        EXPECT_EQ(box->getCancelBtn()->isVisible(), c.cancel) << c.buttons;
        // A hidden button does not answer a tap where it stands.
        if (!c.one) tap(centreOf(box->getOneBtn()));
        if (!c.sure) tap(centreOf(box->getSureBtn()));
        EXPECT_EQ(box->getParent(), m_scene) << c.buttons;
        box->removeFromParent();
        runFrames(1);
    }
}

TEST_F(MsgBoxTest, ASecondBoxIsRefusedWhileOneIsShown) {
    MsgBox* first = show("第一个", 1);
    ASSERT_NE(first, nullptr);
    MsgBoxObj obj;
    obj.msg = "第二个";
    EXPECT_EQ(MsgBox::create(obj, false), nullptr);
    EXPECT_EQ(MsgBox::create(obj, true), nullptr);
    runFrames(1);
    EXPECT_EQ(m_scene->getChildByTag(MsgBox::kTag), first);
    EXPECT_EQ(makeBlackCount(), 1);  // the refused ones left no dimming behind
    EXPECT_EQ(first->getTextView()->getContainer()->getChildren()[0]->getDisplayText(), "第一个")
        << "the box shown keeps its text";

    // A callback that asks for a box at once is refused too: the closing box still stands.
    MsgBox* fromCallback = first;
    first->setCallbackFun(engine::CallFuncN::create([&](engine::Node*) {
        MsgBoxObj again;
        again.msg = "回调里的";
        fromCallback = MsgBox::create(again, false);
    }));
    tap(centreOf(first->getOneBtn()));
    EXPECT_EQ(fromCallback, nullptr);
    EXPECT_NE(show("之后的", 1), nullptr);  // once it has gone, a new box is fine
}

TEST_F(MsgBoxTest, TouchesOutsideTheButtonsAreSwallowedAndChangeNothing) {
    MsgBox* box = show("别点我", 2);
    ASSERT_NE(box, nullptr);
    tap({5, 5});              // the dimmed corner of the screen
    tap(box->getPosition());  // the middle of the box
    EXPECT_EQ(m_under->m_began, 0);
    EXPECT_EQ(box->getParent(), m_scene);
    EXPECT_EQ(box->m_result, -1);
    EXPECT_EQ(m_calledWith, nullptr);

    // Down on the confirm button, up outside it: no click.
    engine::Vec2 sure = centreOf(box->getSureBtn());
    director().queueTouchBegan(sure);
    runFrames(1);
    director().queueTouchMoved(sure + engine::Vec2(0, 200));
    runFrames(1);
    director().queueTouchEnded(sure + engine::Vec2(0, 200));
    runFrames(1);
    EXPECT_EQ(box->getParent(), m_scene);
    EXPECT_EQ(m_calledWith, nullptr);

    // A cancelled touch clicks nothing, and the next tap still works.
    director().queueTouchBegan(sure);
    runFrames(1);
    director().queueTouchCancelled(sure);
    runFrames(1);
    EXPECT_EQ(m_calledWith, nullptr);
    EXPECT_FALSE(box->getSureBtn()->isTouchInProgress());
    tap(sure);
    EXPECT_EQ(m_resultSeen, 1);
}

TEST_F(MsgBoxTest, PopsUpAtTheCentreOverADimmedScene) {
    MsgBoxObj obj;
    obj.msg = "弹出";
    MsgBox* box = MsgBox::create(obj, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTag(), MsgBox::kTag);
    EXPECT_EQ(box->getZOrder(), MsgBox::kZOrder);
    EXPECT_EQ(box->getParent(), m_scene);
    EXPECT_EQ(box->getPosition(), engine::Vec2(240, 450));
    EXPECT_EQ(box->getScale(), 0.0f);
    runSeconds(0.15);
    EXPECT_GT(box->getScale(), 0.3f);
    EXPECT_LT(box->getScale(), 0.7f);
    runSeconds(0.2);
    EXPECT_FLOAT_EQ(box->getScale(), 1.0f);

    MakeBlack* black = box->getMakeBlack();
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getParent(), m_scene);
    EXPECT_EQ(black->getColor4B(), (engine::Color4B{0, 0, 0, 155}));
    EXPECT_EQ(black->getContentSize(), director().getWinSize());
    EXPECT_FALSE(black->isTouchEnabled());
}

TEST_F(MsgBoxTest, WithoutDimmingNoLayerIsAdded) {
    MsgBox* box = show("不变暗", 1, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getMakeBlack(), nullptr);
    EXPECT_EQ(makeBlackCount(), 0);
    tap(centreOf(box->getOneBtn()));
    EXPECT_EQ(m_resultSeen, 0);
}

TEST_F(MsgBoxTest, ACallerMayPlaceTheBoxItself) {
    MsgBoxObj obj;
    obj.msg = "复活";
    obj.btnNum = 2;
    engine::RefPtr<MsgBox> box = MsgBox::create(obj, true);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(makeBlackCount(), 1);
    m_scene->addChild(box.get(), 50);
    box->setPosition(240, 150);
    runSeconds(0.5);
    tap(centreOf(box->getCancelBtn()));
    EXPECT_EQ(box->m_result, 2);
    EXPECT_EQ(makeBlackCount(), 0);
}

TEST_F(MsgBoxTest, TheClickSoundFollowsTheEffectSetting) {
    for (bool effects : {true, false}) {
        engine::UserDefault::getInstance().setBoolForKey("IsTurnOnEffect", effects);
        engine::AudioEngine::getInstance().clearRecentCalls();
        MsgBox* box = show("声音", 1);
        ASSERT_NE(box, nullptr);
        tap(centreOf(box->getOneBtn()));
        EXPECT_EQ(audioCalled("playEffect Music/btn.wav"), effects);
    }
}

TEST_F(MsgBoxTest, TextStartsAtTheTopOfItsViewAndLongTextScrolls) {
    MsgBox* box = show("短", 1);
    ASSERT_NE(box, nullptr);
    engine::ScrollView* view = box->getTextView();
    EXPECT_EQ(view->getViewSize(), engine::Size(box->getContentSize().width - 50, 120));
    EXPECT_EQ(view->getContentOffset(), engine::Vec2(0, -380));
    EXPECT_EQ(view->getPosition(),
              engine::Vec2(box->getContentSize().width / 2, box->getContentSize().height * 2 / 3));
    box->removeFromParent();
    runFrames(1);

    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "很长的说明文字";
    box = show(longText, 1);
    ASSERT_NE(box, nullptr);
    view = box->getTextView();
    engine::Vec2 start = view->getContentOffset();
    engine::Vec2 middle = view->convertToWorldSpace({view->getViewSize().width / 2, 60});
    swipe(middle, middle + engine::Vec2(0, 60), 6);
    runSeconds(1);
    EXPECT_GT(view->getContentOffset().y, start.y) << "the text view did not scroll";
    EXPECT_EQ(box->getParent(), m_scene);
}
