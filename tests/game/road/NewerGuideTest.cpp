// The first-run guide: shown on the first run of level 1 (page 1) and of level 5 (page 2),
// once per device; the run waits for it, and the touch that dismisses it starts the run
// and still reaches the run layer.

#include <gtest/gtest.h>

#include <string>

#include "RoadFixture.h"
#include "engine/Sprite.h"
#include "run/NewerGuide.h"

namespace {

class NewerGuideTest : public RoadFixture {
protected:
    // Asks the current layer afresh on each call, so null means that no page is up, whether it was
    // dismissed or never shown.
    static NewerGuide* guide() {
        for (engine::Node* child : layer()->getChildren())
            if (auto* page = dynamic_cast<NewerGuide*>(child)) return page;
        return nullptr;
    }
};

// The two flags describe the settings before the scene is made; false leaves the setting
// untouched.
struct GuideCase {
    const char* name;
    int level;
    bool guide1Seen;
    bool guide2Seen;
    int page;  // 0: none
};

class GuideLevelsTest : public NewerGuideTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(GuideLevelsTest, ShowsItsPageOnceAndHoldsTheRunUntilTouched) {
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    // The flags have to be in place before the scene is created, since it decides then whether to
    // show a page.
    if (GetParam().guide1Seen) settings.setBoolForKey("IsGuide1", true);
    if (GetParam().guide2Seen) settings.setBoolForKey("IsGuide2", true);
    runScene(GameScene::scene(GetParam().level));
    runSeconds(1.5);

    NewerGuide* page = guide();
    if (GetParam().page == 0) {
        EXPECT_EQ(page, nullptr);
        // Within 1.5 s an unguided run has made its first row, which gives the count of 0 further
        // down its meaning.
        EXPECT_EQ(pigFactory()->m_rowCount, 1);  // started on its own
        return;
    }
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPage(), GetParam().page);
    EXPECT_EQ(page->getZOrder(), 10000);
    EXPECT_EQ(page->getPosition(), engine::Vec2(240, 450));
    ASSERT_EQ(page->getChildrenCount(), 1u);
    // The cast is unchecked and relies on the page's one child being its picture.
    auto* picture = static_cast<engine::Sprite*>(page->getChildren().front());
    EXPECT_EQ(picture->getPictureName(), "NewerGuide/" + std::to_string(GetParam().page) + ".png");
    EXPECT_EQ(page->getContentSize(), picture->getContentSize());
    // Already set before any touch: showing the page marks it as seen, not dismissing it.
    EXPECT_TRUE(settings.getBoolForKey(GetParam().page == 1 ? "IsGuide1" : "IsGuide2"));
    EXPECT_EQ(pigFactory()->m_rowCount, 0);  // the run waits

    const engine::Vec2 point(100, 450);
    tap(point);
    EXPECT_EQ(guide(), nullptr);
    EXPECT_EQ(layer()->m_touchBeganPos, point);  // the run layer saw the same touch
    // The run begins with the touch, so the first row is due about a second from here, however
    // long the page was up.
    runSeconds(1.1);
    EXPECT_EQ(pigFactory()->m_rowCount, 1);
}

// Level5Again leaves the first flag unset: level 5 looks only at its own flag and does not catch
// up on page 1.
INSTANTIATE_TEST_SUITE_P(Levels, GuideLevelsTest,
                         ::testing::Values(GuideCase{"Level1FirstTime", 1, false, false, 1},
                                           GuideCase{"Level1Again", 1, true, false, 0},
                                           GuideCase{"Level5FirstTime", 5, true, false, 2},
                                           GuideCase{"Level5Again", 5, false, true, 0},
                                           GuideCase{"OtherLevel", 2, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewerGuideTest, ReplayingLevelOneStartsAtOnce) {
    runScene(GameScene::scene(1));
    // The page is up as soon as the scene runs. It is never touched here, yet the second scene
    // must not show it again.
    ASSERT_NE(guide(), nullptr);
    runScene(GameScene::scene(1));
    runFrames(1);
    EXPECT_EQ(guide(), nullptr);
    EXPECT_EQ(layer()->m_level, 1);
}

}  // namespace
