// The editor's self-drawn widgets: the frame a LayerBg draws, a SelfDefBtn's colours on
// press and release, the modal MsgTip, the pulsing Tip and the Loadings panel.

#include <memory>

#include "EditorFixture.h"
#include "TouchCounter.h"
#include "editor/LayerBg.h"
#include "editor/Loadings.h"
#include "editor/MsgTip.h"
#include "editor/SelfDefBtn.h"
#include "editor/Tip.h"
#include "engine/ControlButton.h"
#include "engine/Image.h"
#include "engine/InstantActions.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "frame/MakeBlack.h"
#include "frame/Tags.h"

namespace {

using testsupport::TouchCounter;

// Checks the editor's small widgets through pixels, colours, positions and parents, on a bare
// scene that holds nothing but a touch counter. SetUp runs the scene and puts the counter in it
// first, so a widget opened later can be shown to block a tap by the counter's number standing
// still, and to let it through once the widget is gone. Time moves only when a test runs frames or
// seconds, so queued touches and animations are looked at after such a run. Widgets that remove
// themselves are held in a RefPtr wherever a test asks them something afterwards.
class EditorWidgetsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        m_scene = runScene(engine::Scene::create());
        m_under = TouchCounter::create();
        m_scene->addChild(m_under);
        runFrames(1);
    }
    engine::Scene* m_scene = nullptr;
    TouchCounter* m_under = nullptr;
    // Written by the callback of the button test: the node the action was run on, and below it a
    // running total of the calls.
    engine::Node* m_calledWith = nullptr;
    int m_calls = 0;
};

TEST_F(EditorWidgetsTest, LayerBgDrawsItsFillAndItsFrameOnTheEdges) {
    LayerBgObj obj;
    obj.size = {40, 40};
    obj.bgColor = {10, 20, 30, 255};
    obj.lineColor = {200, 100, 50, 255};
    obj.lineWidth = 4;
    // The two layers differ in this flag alone. It is cleared between the two create calls, so the
    // frame found on the first one also shows that a later change to obj does not reach a layer
    // already made.
    obj.isDrawLine = true;
    LayerBg* framed = LayerBg::create(obj);
    obj.isDrawLine = false;
    LayerBg* plain = LayerBg::create(obj);
    framed->setPosition(10, 10);
    plain->setPosition(60, 10);
    // Wide enough for both squares with a gap: the framed one covers x 10 to 50, its frame reaches
    // 52, and the plain one covers 60 to 100.
    engine::RefPtr<engine::RenderTexture> target = engine::RenderTexture::create(110, 60);
    target->begin();
    target->visit(*framed);
    target->visit(*plain);
    target->end();
    std::unique_ptr<engine::Image> image = target->newImage();
    ASSERT_NE(image, nullptr);
    const engine::Color4B fill{10, 20, 30, 255};
    const engine::Color4B line{200, 100, 50, 255};
    // The frame is centred on the edges: 2 units out, 2 in. The picture's rows run from
    // the top, so y = 60 - 30 is the middle row.
    for (int x : {9, 10, 11, 48, 49, 50})
        EXPECT_EQ(image->getPixel(x, 30), line) << x;
    // The square covers y 10 to 50 in a picture 60 high, so counting rows from the top gives the
    // same span again (60 - 50 = 10, 60 - 10 = 50) and the same kind of samples serve for both
    // edges.
    for (int y : {9, 11, 48, 50})
        EXPECT_EQ(image->getPixel(30, y), line) << y;
    EXPECT_EQ(image->getPixel(30, 30), fill);
    EXPECT_EQ(image->getPixel(13, 30), fill);
    EXPECT_EQ(image->getPixel(7, 30).a, 0);
    EXPECT_EQ(image->getPixel(60, 30), fill);  // no frame: the fill reaches the edge
    EXPECT_EQ(image->getPixel(59, 30).a, 0);

    framed->updateColor({1, 2, 3, 255});
    EXPECT_EQ(framed->getColor4B(), (engine::Color4B{1, 2, 3, 255}));
    // The frame's outer 2 units do not count towards the content size, which stays the size given
    // in obj.
    EXPECT_EQ(framed->getContentSize(), engine::Size(40, 40));
}

TEST_F(EditorWidgetsTest, SelfDefBtnColoursOnPressAndRelease) {
    m_under->removeFromParent();  // it would take the touches before the button
    SelfBtnObj obj;
    obj.text = "go";
    obj.layerBgObj.size = {100, 40};
    SelfDefBtn* btn = SelfDefBtn::create(obj);
    btn->setPosition(100, 100);
    btn->setCallbackFun(engine::CallFuncN::create([this](engine::Node* node) {
        m_calledWith = node;
        ++m_calls;
    }));
    m_scene->addChild(btn);
    runFrames(1);
    const engine::Color4B rest{22, 105, 27, 255};
    const engine::Color4B down{22, 85, 27, 255};
    // Fill and caption colour are compared together, because a press changes both and a release
    // has to bring both back.
    auto looks = [&](engine::Color4B fill, engine::Color3B text) {
        EXPECT_EQ(btn->getLayerBg()->getColor4B(), fill);
        EXPECT_EQ(btn->getCaption()->getColor(), text);
    };
    EXPECT_EQ(btn->getChildByTag(SelfDefBtn::kBgTag), btn->getLayerBg());
    EXPECT_EQ(btn->getChildByTag(SelfDefBtn::kTextTag), btn->getCaption());
    EXPECT_EQ(btn->getCaption()->getString(), "go");
    looks(rest, {255, 255, 255});

    struct Case {
        engine::Vec2 releaseAt;
        int calls;
    };
    // The button covers x 100 to 200 and y 100 to 140, so (400, 400) is a release outside and
    // (190, 130) one inside. The calls are the total so far, since m_calls is not reset between
    // the cases: 0 after the first, 1 after the second.
    const Case cases[] = {{{400, 400}, 0}, {{190, 130}, 1}};
    for (const Case& c : cases) {
        // Touches are queued and take effect in the frame that follows, hence a run after each of
        // them before the colours are read.
        director().queueTouchBegan({150, 120});
        runFrames(1);
        looks(down, {200, 0, 0});
        director().queueTouchMoved(c.releaseAt);
        runFrames(1);
        director().queueTouchEnded(c.releaseAt);
        runFrames(1);
        // The resting colours return for both releases, also for the one outside that calls
        // nothing.
        looks(rest, {255, 255, 255});
        EXPECT_EQ(m_calls, c.calls);
    }
    EXPECT_EQ(m_calledWith, btn);
}

TEST_F(EditorWidgetsTest, MsgTipWithOneButtonShowsTheWideOneAndSwallowsTouches) {
    // Held, so that it can be asked after it removed itself.
    engine::RefPtr<MsgTip> tip = MsgTip::create("hello", 1, "", "");
    ASSERT_NE(tip.get(), nullptr);
    std::string seen;
    tip->setCallbackFun(engine::CallFuncN::create(
        [&seen](engine::Node* node) { seen = static_cast<MsgTip*>(node)->getResult(); }));
    runFrames(1);
    // The position is the panel's lower left corner. A panel of 500 x 300 centred on the window
    // gives (480 - 500) / 2 = -10 and (900 - 300) / 2 = 300, so it overhangs the screen by 10 on
    // both sides.
    EXPECT_EQ(tip->getPosition(), engine::Vec2(-10, 300));  // centred on 480 x 900
    EXPECT_TRUE(tip->getBtn(MsgTip::kOneBtnTag)->isVisible());
    EXPECT_FALSE(tip->getBtn(MsgTip::kSureBtnTag)->isVisible());
    EXPECT_FALSE(tip->getBtn(MsgTip::kCancelBtnTag)->isVisible());
    EXPECT_EQ(tip->getBtn(MsgTip::kOneBtnTag)->getText(), "确定");
    EXPECT_EQ(tip->getBtn(MsgTip::kOneBtnTag)->getContentSize(), engine::Size(300, 50));
    // Held like the tip itself: the dark layer leaves the scene together with the tip, and its
    // parent is asked for after that.
    engine::RefPtr<MakeBlack> black = tip->getMakeBlack();
    ASSERT_NE(black.get(), nullptr);
    EXPECT_EQ(black->getParent(), m_scene);

    // Where the hidden pair would be: nothing happens, nothing below hears it.
    tap(tip->convertToWorldSpace({40, 75}));
    EXPECT_EQ(tip->getParent(), m_scene);
    EXPECT_EQ(m_under->m_began, 0);
    tapNode(tip->getBtn(MsgTip::kOneBtnTag));
    EXPECT_EQ(seen, "确定");
    EXPECT_EQ(tip->getParent(), nullptr);
    EXPECT_EQ(black->getParent(), nullptr);
    EXPECT_EQ(m_under->m_began, 0);
    // The same counter that stayed at 0 now hears a tap, so neither the tip nor its dark layer is
    // still taking touches.
    tap({240, 450});
    EXPECT_EQ(m_under->m_began, 1);
}

TEST_F(EditorWidgetsTest, MsgTipWithTwoButtonsReportsTheCaptionUsed) {
    struct Case {
        int tag;
        std::string first, second, expected;
    };
    const Case cases[] = {{MsgTip::kSureBtnTag, "yes", "no", "yes"},
                          {MsgTip::kCancelBtnTag, "yes", "no", "no"},
                          {MsgTip::kCancelBtnTag, "", "", "取消"}};
    for (const Case& c : cases) {
        // The tip enters the running scene by itself. The tap below removes it again, so the next
        // case starts without a leftover panel on top.
        engine::RefPtr<MsgTip> tip = MsgTip::create("sure?", 2, c.first, c.second);
        runFrames(1);
        EXPECT_FALSE(tip->getBtn(MsgTip::kOneBtnTag)->isVisible());
        tapNode(tip->getBtn(c.tag));
        EXPECT_EQ(tip->getResult(), c.expected);
        EXPECT_EQ(tip->getParent(), nullptr);
    }
}

TEST_F(EditorWidgetsTest, TipPulsesAndGoesAfterItsLifetimeUnlessItIsZero) {
    engine::RefPtr<Tip> passing = Tip::create("soon gone", 1);  // asked after it went
    Tip* staying = Tip::create("here to stay", 0);
    m_scene->addChild(passing.get());
    m_scene->addChild(staying);
    runSeconds(0.5);
    // One pulse takes a second: the background is at its largest, 1.1, after half of it and back
    // at 1.0 at the end. The tolerance allows for time advancing in whole frames.
    EXPECT_NEAR(passing->getLayerBg()->getScale(), 1.1f, 0.01f);
    runSeconds(0.5);
    EXPECT_NEAR(passing->getLayerBg()->getScale(), 1.0f, 0.01f);
    runFrames(2);
    EXPECT_EQ(passing->getParent(), nullptr);
    runSeconds(10);
    // Ten more seconds pass without removing it, so a lifetime of 0 means no end, not an immediate
    // one. The scene owns this tip, which is why a plain pointer is enough here.
    EXPECT_EQ(staying->getParent(), m_scene);
    EXPECT_EQ(staying->getContentSize(), engine::Size(370, 107));
}

TEST_F(EditorWidgetsTest, LoadingsWalksOneDarkDotAndBlocksTheScreen) {
    Loadings* loading = Loadings::create();
    ASSERT_NE(loading, nullptr);
    runFrames(1);
    EXPECT_EQ(m_scene->getChildByTag(NodeTag::kLoading), loading);
    EXPECT_EQ(loading->getPosition(), engine::Vec2(240, 450));
    // Unlike MsgTip, the position here is the centre: a panel 400 wide at x = 240 starts at 240 -
    // 200 = 40.
    EXPECT_FLOAT_EQ(loading->boundingBox().origin.x, 40);
    // Dots are counted from 1 and stand 12.5 apart: 162.5 + 6 x 12.5 = 237.5. Their middle is 200,
    // half of the panel's 400.
    EXPECT_FLOAT_EQ(loading->getDot(1)->getPositionX(), 162.5f);
    EXPECT_FLOAT_EQ(loading->getDot(7)->getPositionX(), 237.5f);
    // Draws the row as text, '#' for a dot whose red is 100, so that a failed step shows the whole
    // row at once.
    auto darkDots = [&] {
        std::string dots;
        for (int i = 1; i <= Loadings::kDotCount; ++i)
            dots += loading->getDot(i)->getColor4B().r == 100 ? '#' : '.';
        return dots;
    };
    EXPECT_EQ(darkDots(), ".......");
    // One step each 0.3 seconds. After the seventh dot comes a step with none dark, so the walk
    // repeats after 8 steps, or 2.4 seconds; the ninth entry shows the restart.
    const char* const steps[] = {"#......", ".#.....", "..#....", "...#...", "....#..",
                                 ".....#.", "......#", ".......", "#......"};
    for (const char* expected : steps) {
        runSeconds(0.3);
        EXPECT_EQ(darkDots(), expected);
    }
    tap({240, 450});
    EXPECT_EQ(m_under->m_began, 0);
    // Takes the panel out at once: the lookup by tag below finds nothing although no frame has run
    // in between.
    loading->moveLoadings();
    EXPECT_EQ(m_scene->getChildByTag(NodeTag::kLoading), nullptr);
    tap({240, 450});
    EXPECT_EQ(m_under->m_began, 1);
}

}  // namespace
