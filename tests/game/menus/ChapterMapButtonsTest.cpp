// The chapter map's ways to the screens around the runs: the score bar to the
// leaderboard, the bones bar to the daily tasks, and the settings and props house
// buttons, each pushed over the map, which comes back as it was.

#include "../accounts/ScreensFixture.h"
#include "menus/GameSet.h"
#include "menus/PropsHouse.h"
#include "menus/Ranking.h"
#include "persistence/LocalData.h"

namespace {

class ChapterMapButtonsTest : public ScreensFixture {};

template <typename Screen>
bool runs() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() &&
           dynamic_cast<Screen*>(scene->getChildren()[0]) != nullptr;
}

}  // namespace

TEST_F(ChapterMapButtonsTest, EachButtonPushesItsScreenAndTheBackKeyReturns) {
    struct Case {
        int tag;
        bool (*shown)();
        int sceneTag;
    } const cases[] = {
        {ChooseLayer::kScoreBarTag, &runs<Ranking>, engine::kInvalidTag},
        {ChooseLayer::kGoldBarTag, &runs<PayAndTask>, SceneTag::kPayAndTask},
        {ChooseLayer::kSetBtnTag, &runs<GameSet>, engine::kInvalidTag},
        {ChooseLayer::kPropsHouseBtnTag, &runs<PropsHouse>, SceneTag::kPropsHouse},
    };
    LocalData::initLocalData();
    engine::Scene* map = runScene(ChooseLayer::scene("0", false));
    ChooseLayer* layer = chapterMap();
    ASSERT_NE(layer, nullptr);
    for (const Case& c : cases) {
        tapNode(layer->getChildByTag(c.tag));
        runFrames(1);
        EXPECT_TRUE(c.shown()) << "button " << c.tag;
        EXPECT_EQ(runningTag(), c.sceneTag) << "button " << c.tag;
        EXPECT_EQ(director().getSceneCount(), 2u);
        pressBack();
        runFrames(1);
        EXPECT_EQ(running(), map) << "button " << c.tag;
        EXPECT_EQ(chapterMap(), layer);
    }
}
