// The desktop's share notice: a strip over the bottom of the running scene tells where the
// picture was saved, the game runs on under it (touches reach the screen below), a second
// share replaces the strip, and it goes by itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../game/frame/FrameFixture.h"
#include "desktop/DesktopJavaSide.h"
#include "engine/Layer.h"
#include "frame/GameConfig.h"
#include "platform/TheThirdParty.h"

namespace {

class ShareNoticeTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        GameConfig::getInstance().reset();
        TheThirdParty::setJavaSide(std::make_shared<DesktopJavaSide>());
        m_scene = runScene(engine::Scene::create());
    }
    void TearDown() override {
        TheThirdParty::setJavaSide(nullptr);
        GameConfig::getInstance().reset();
        FrameFixture::TearDown();
    }
    int stripCount() const {
        int count = 0;
        for (engine::Node* child : m_scene->getChildren())
            count += child->getTag() == DesktopJavaSide::kShareNoticeTag;
        return count;
    }
    engine::Scene* m_scene = nullptr;
};

}  // namespace

TEST_F(ShareNoticeTest, TellsWhereThePictureIsAndGoesBySelf) {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() +
                             GameConfig::getInstance().screenshotFileName;
    TheThirdParty::wxShare();
    engine::Node* strip = m_scene->getChildByTag(DesktopJavaSide::kShareNoticeTag);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->getChildrenCount(), 1u);
    EXPECT_EQ(strip->getChildren()[0]->getDisplayText(),
              std::string(DesktopJavaSide::kShareNoticePrefix) + path);
    // On screen, along the bottom, within the window's width.
    const engine::Rect box = strip->boundingBox();
    EXPECT_FLOAT_EQ(box.getMinY(), 0);
    EXPECT_LE(box.size.width, director().getWinSize().width);
    EXPECT_LT(box.size.height, director().getWinSize().height / 4);

    // The game runs on; touches are not taken by the strip.
    auto* below = dynamic_cast<engine::Layer*>(strip);
    ASSERT_NE(below, nullptr);
    EXPECT_FALSE(below->isTouchEnabled());
    runSeconds(1);
    TheThirdParty::wxShare();
    EXPECT_EQ(stripCount(), 1);
    runSeconds(DesktopJavaSide::kShareNoticeSeconds - 0.1);
    EXPECT_EQ(stripCount(), 1);
    runSeconds(0.2);
    EXPECT_EQ(stripCount(), 0);
}
