// Off-screen pictures of the running scene saved as PNG, and the snow effect.

#include <chrono>
#include <filesystem>

#include "RenderFixture.h"
#include "engine/Layer.h"
#include "engine/ParticleSnow.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace colours;

// Gives each test its own path under the system's temporary directory as the writable path, so
// saved pictures never mix with those of another test or of a process running alongside.
class ScreenshotTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        m_dir =
            // The clock too: under node every process has the same id, and the web build's
            // tests run side by side.
            std::filesystem::temp_directory_path() /
            ("hoof-render-" + std::to_string(::getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        // Only clears the path, which is no error when nothing is there; the fixture itself does
        // not create the directory.
        std::filesystem::remove_all(m_dir);
        FileUtils::getInstance().setWritablePath(m_dir.string());
    }
    void TearDown() override {
        std::filesystem::remove_all(m_dir);
        RenderFixture::TearDown();
    }
    std::filesystem::path m_dir;
};

TEST_F(ScreenshotTest, RunningSceneIsSavedAtTheWindowSizeAsADecodablePng) {
    director().setDesignResolutionSize(480, 900);
    Scene* scene = runScene(Scene::create());
    Sprite* sprite = Sprite::create("quad.png");
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(100, 200);
    scene->addChild(sprite);

    const std::string path = RenderTexture::saveRunningScene("share.png");
    ASSERT_EQ(path, (m_dir / "share.png").string());
    std::string error;
    auto image = Image::loadFromFile(path, &error);
    ASSERT_NE(image, nullptr) << error;
    EXPECT_EQ(image->getWidth(), 480);
    EXPECT_EQ(image->getHeight(), 900);
    // Design (105, 215) is pixel (105, 900 - 215): the sprite's red quadrant.
    EXPECT_TRUE(near(image->getPixel(105, 684), kRed)) << str(image->getPixel(105, 684));
    // Sprite point (35, 5) is design (135, 205), hence row 899 - 205 = 694. The picture has red at
    // the upper left and white at the lower right, so the two checks together would catch an
    // upside-down image.
    EXPECT_TRUE(near(image->getPixel(135, 694), kWhite));
    EXPECT_TRUE(near(image->getPixel(300, 300), kBlack));  // nothing drawn there
}

TEST_F(ScreenshotTest, NamesThatLeaveTheWritableDirectoryAreRefused) {
    runScene(Scene::create());
    // The list covers an empty name, the parent itself, a climb out, a subdirectory and an
    // absolute path. Even "sub/dir.png", which would stay inside, is refused: only plain file
    // names pass.
    for (const char* name : {"", "..", "../escape.png", "sub/dir.png", "/tmp/abs.png"}) {
        EXPECT_EQ(RenderTexture::saveRunningScene(name), "") << name;
    }
    // This is where "../escape.png" would have landed.
    EXPECT_FALSE(std::filesystem::exists(m_dir.parent_path() / "escape.png"));
    EXPECT_EQ(logCount("refusing"), 5u);
}

using SnowTest = RenderFixture;

TEST_F(SnowTest, SnowIsDeterministicAndCappedAtItsTotal) {
    // Resetting and reseeding come before the scene is built, so that each run starts from the
    // same state; otherwise the second run would carry on from the random numbers the first one
    // left.
    auto run = [&](float rateFactor, int frames) {
        director().reset();
        Random::unlock();
        Random::seed(7, true);
        Scene* scene = runScene(Scene::create());
        ParticleSnow* snow = ParticleSnow::createWithTotalParticles(200);
        // Scales the effect's own default rate, so a factor of 1 leaves it as it is.
        snow->setEmissionRate(snow->getEmissionRate() * rateFactor);
        scene->addChild(snow);
        runFrames(frames);
        renderer(480, 900);
        return std::make_pair(snow->getParticleCount(), drawn(*scene));
    };
    auto [countA, imageA] = run(1, 120);
    auto [countB, imageB] = run(1, 120);
    EXPECT_EQ(countA, countB);
    EXPECT_GT(countA, 50u);
    EXPECT_LT(countA, 200u);
    // The pictures must match exactly, without the tolerance of near(). Counting lit pixels keeps
    // two equally black pictures from passing.
    int differing = 0, lit = 0;
    for (int y = 0; y < 900; ++y)
        for (int x = 0; x < 480; ++x) {
            differing += !(imageA->getPixel(x, y) == imageB->getPixel(x, y));
            lit += imageA->getPixel(x, y).r > 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 50);

    auto [countFast, imageFast] = run(10, 120);  // the run's rate x 10 fills up to the cap
    EXPECT_EQ(countFast, 200u);
}
