// The run layer: what it builds and registers, the first-run guide pages, the back key's
// question, the pause box's quit, and the server replies that reach it while a run is on
// screen (the score upload and its failure).

#include "RunFixture.h"
#include "net/Http.h"
#include "run/NewerGuide.h"
#include "run/RoadRun.h"

namespace {

// Whole runs are driven by touches, keys and server replies handed straight to the layer, and
// judged by GameGlobal, the HUD, the open box, the running scene's tag and the recorded requests
// for the chapter map. One test may start several runs in turn; the settings and the player's
// numbers carry over between them, which some cases rely on. Where a run is left, a frame is run
// before the new scene is checked.
class GameSceneTest : public RunFixture {
protected:
    static int guidePages() {
        int pages = 0;
        // Looks at direct children of the run layer only; each match adds 1.
        for (engine::Node* child : layer()->getChildren())
            pages += dynamic_cast<NewerGuide*>(child) != nullptr;
        return pages;
    }
};

}  // namespace

TEST_F(GameSceneTest, BuildsTheRunAndRegistersEveryPart) {
    EXPECT_EQ(GameScene::scene(0), nullptr);
    EXPECT_EQ(GameScene::scene(26), nullptr);
    // A leftover from an earlier run, nonzero so that the 0 expected below proves that starting a
    // run resets it.
    global()->m_runBones = 7;
    startRun(7);
    engine::Scene* scene = director().getRunningScene();
    EXPECT_EQ(scene->getTag(), SceneTag::kGameScene);
    // The scene and the layer inside it carry the same tag, so the layer is found through its
    // parent scene.
    EXPECT_EQ(scene->getChildByTag(SceneTag::kGameScene), layer());
    EXPECT_EQ(global()->m_runLevel, 7);
    EXPECT_EQ(global()->m_runBones, 0);
    EXPECT_EQ(person()->getZOrder(), 3);
    EXPECT_EQ(hud()->getZOrder(), 10);
    EXPECT_EQ(global()->getRoadRun()->getParent(), layer());
    EXPECT_EQ(speed()->getParent(), layer());
    EXPECT_EQ(factory()->m_rowTotal, 43);  // level 7's rows
    bool background = false;
    // The background is recognised by its picture name; level 7 takes it from folder 2.
    for (engine::Node* child : layer()->getChildren())
        background = background || child->getPictureName() == "GameScene/2/Bg.jpg";
    EXPECT_TRUE(background);
    // The runner started on its own; the road animates.
    EXPECT_TRUE(global()->getRoadRun()->getNormalWind()->isVisible());
}

TEST_F(GameSceneTest, GuidePagesShowOnceForLevelsOneAndFive) {
    auto& settings = engine::UserDefault::getInstance();
    settings.setBoolForKey("IsGuide1", false);
    settings.setBoolForKey("IsGuide2", false);
    struct Case {
        int level;
        int pages;
    } cases[] = {{1, 1}, {1, 0}, {5, 1}, {5, 0}, {3, 0}};
    // The order matters: the first run of level 1 shows its page and sets IsGuide1, so the second
    // finds it set and shows none. Level 5 does the same with IsGuide2, and level 3 has no page.
    for (const Case& c : cases) {
        startRun(c.level, false);
        EXPECT_EQ(guidePages(), c.pages) << "level " << c.level;
        EXPECT_EQ(person()->m_isGuide, c.pages == 1);
    }
    EXPECT_TRUE(settings.getBoolForKey("IsGuide1"));
    EXPECT_TRUE(settings.getBoolForKey("IsGuide2"));

    // A waiting runner starts with the touch that takes the page away; the game keys wait
    // for it too.
    settings.setBoolForKey("IsGuide1", false);
    startRun(1, false);
    hud()->getImpactIcon()->inRestore(30);
    director().queueGameKey(engine::GameKey::Action);
    director().queueGameKey(engine::GameKey::Left);
    // Long enough for a row at one a second, so a row count of 0 shows that the spawner waits for
    // the touch too. The runner is still in its starting lane 2, so the Left key did nothing.
    runSeconds(2);
    EXPECT_FALSE(person()->m_isImpact);
    EXPECT_EQ(person()->roadNum, 2);
    EXPECT_EQ(factory()->m_rowCount, 0);
    tap({240, 450});
    EXPECT_EQ(guidePages(), 0);
    // The first row comes one second after the touch and the second would need two, so 1.1 s must
    // give exactly one.
    runSeconds(1.1);
    EXPECT_EQ(factory()->m_rowCount, 1);
}

TEST_F(GameSceneTest, BackKeyAsksAndOnlyConfirmLeavesForTheChapterMap) {
    startRun(2, false);
    pressBack();
    MsgBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(textOf(box), "确定退出游戏吗？");
    EXPECT_NE(box->getMakeBlack(), nullptr);
    EXPECT_FALSE(hud()->m_isPause);  // the run goes on beneath the question
    pressBack();                     // a second back key while the box is open does nothing
    // The same pointer shows that the first box was neither replaced nor covered by another.
    EXPECT_EQ(openBox(), box);
    tapButton(box->getCancelBtn());
    EXPECT_TRUE(m_chapterMapAsks.empty());

    pressBack();
    tapButton(openBox()->getSureBtn());
    runFrames(1);
    // A single entry, so the cancelled question before it asked for nothing.
    EXPECT_EQ(m_chapterMapAsks, (std::vector<std::string>{"0/picker"}));
    EXPECT_EQ(director().getRunningScene()->getTag(), SceneTag::kChooseLayer);
}

TEST_F(GameSceneTest, PauseBoxGoesOnOrQuits) {
    startRun(2);
    // Lane 0 keeps the pig clear of the runner, who starts in lane 2.
    ClassPig* pig = ClassPig::create(0, 0);
    tap(centreOf(hud()->getPauseBtn()));
    ASSERT_TRUE(hud()->m_isPause);
    MsgBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(textOf(box), "继续游戏或退出游戏？");
    EXPECT_EQ(pig->stateName(), "paused");
    EXPECT_FALSE(global()->getRoadRun()->getNormalWind()->isVisible());
    engine::Vec2 at = pig->getPosition();
    runSeconds(1);
    EXPECT_EQ(pig->getPosition(), at);

    // In this box the sure button resumes and cancel quits, the reverse of the back key's
    // question, where sure leaves.
    tapButton(box->getSureBtn());
    EXPECT_FALSE(hud()->m_isPause);
    // The state is back as soon as the box is answered, but the pig moves only once a frame has
    // run.
    EXPECT_EQ(pig->stateName(), "testing");
    runFrames(1);
    EXPECT_NE(pig->getPosition(), at);

    tap(centreOf(hud()->getPauseBtn()));
    tapButton(openBox()->getCancelBtn());
    runFrames(1);
    EXPECT_EQ(m_chapterMapAsks, (std::vector<std::string>{"0/picker"}));
}

TEST_F(GameSceneTest, ScoreReplyTakesThePlayersNumbersAndAlwaysLeaves) {
    // These differ from the values in the first reply, so 420 and 3 at the end can only have come
    // from it.
    global()->m_playerInfo.score = "5";
    global()->m_playerInfo.curpoints = "2";
    struct Case {
        const char* reply;
        const char* gold;
    } cases[] = {
        {R"({"code":"1","results":{"gold":"320","score":"420","curpoints":"3"}})", "320"},
        {R"({"code":"0","results":{"gold":"1"}})", "320"},
        {"not json", "320"},
    };
    // The cases build on each other: the first reply sets gold to 320, then the one with code 0
    // offers 1 and is not taken, and the unreadable one changes nothing either. All three still
    // leave the run, hence three requests for the chapter map.
    for (const Case& c : cases) {
        startRun(2);
        layer()->reciveHttpInfo(c.reply, RequestTag::kPutScore);
        runFrames(1);
        EXPECT_EQ(global()->m_playerInfo.gold, c.gold) << c.reply;
        EXPECT_EQ(director().getRunningScene()->getTag(), SceneTag::kChooseLayer) << c.reply;
    }
    EXPECT_EQ(global()->m_playerInfo.score, "420");
    EXPECT_EQ(global()->m_playerInfo.curpoints, "3");
    EXPECT_EQ(m_chapterMapAsks.size(), 3u);

    // Another tag is none of the run's business.
    startRun(2);
    // A fresh run is needed here because the loop ended on the chapter map. With a foreign tag the
    // run stays on screen.
    layer()->reciveHttpInfo("{}", "GetScoreList");
    runFrames(1);
    EXPECT_EQ(director().getRunningScene()->getTag(), SceneTag::kGameScene);
}

TEST_F(GameSceneTest, FailedUploadSaysSoThenLeaves) {
    startRun(2);
    // A failure under another tag opens no box, so the one below belongs to the score upload.
    layer()->reciveHttpInfoFailed("ChestUpgradeRun");
    EXPECT_EQ(openBox(), nullptr);
    layer()->reciveHttpInfoFailed(RequestTag::kPutScore);
    MsgBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(textOf(box), "提交数据失败");
    // Unlike a score reply, which leaves by itself, the failure is answered with the box's one
    // button before the scene is checked.
    tapButton(box->getOneBtn());
    runFrames(1);
    EXPECT_EQ(director().getRunningScene()->getTag(), SceneTag::kChooseLayer);
}
