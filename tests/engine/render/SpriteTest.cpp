// Sprites from files, rectangles and sheet frames: sizes, picture names, what they draw,
// the placeholder of a missing picture, and frame animation.

#include <functional>

#include "RenderFixture.h"
#include "engine/Animation.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

using namespace engine;
using namespace colours;

// Loads the shared sheet before each test. A fatal failure in SetUp makes GoogleTest skip the test
// body, so no test runs without its frames.
class SpriteTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    }
};

// The size is that of the picture before trimming or turning: Trimmed.png reports 20 x 20 though
// only 10 x 10 is stored, and Turned.png reports 40 x 20. A sprite made from a sheet frame is
// named after the frame, one made from a file after the file.
TEST_F(SpriteTest, SizeAnchorAndPictureNameFollowTheSource) {
    struct Case {
        const char* what;
        // A function rather than a ready sprite, so that each one is made only when its case runs.
        std::function<Sprite*()> make;
        Size size;
        const char* picture;
    } cases[] = {
        {"whole file", [] { return Sprite::create("quad.png"); }, {40, 20}, "quad.png"},
        {"file rect",
         [] { return Sprite::create("quad.png", Rect(0, 0, 20, 10)); },
         {20, 10},
         "quad.png"},
        {"frame",
         [] { return Sprite::createWithSpriteFrameName("Plain.png"); },
         {40, 20},
         "Plain.png"},
        {"rotated frame",
         [] { return Sprite::createWithSpriteFrameName("Turned.png"); },
         {40, 20},
         "Turned.png"},
        {"trimmed frame",
         [] { return Sprite::createWithSpriteFrameName("Trimmed.png"); },
         {20, 20},
         "Trimmed.png"},
        {"frame of a file",
         [] {
             return Sprite::createWithSpriteFrame(SpriteFrame::create("quad.png", {20, 0, 20, 10}));
         },
         {20, 10},
         "quad.png"},
    };
    for (const Case& c : cases) {
        Sprite* sprite = c.make();
        ASSERT_NE(sprite, nullptr) << c.what;
        EXPECT_EQ(sprite->getContentSize(), c.size) << c.what;
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f)) << c.what;
        EXPECT_EQ(sprite->getPictureName(), c.picture) << c.what;
    }
    // GoogleTest evaluates the streamed message only on failure, so front() is not reached when
    // the log is empty.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

// Reads the four quadrants of the picture under each turn and mirroring, for a plain file, an
// upright frame and a frame stored turned.
TEST_F(SpriteTest, DrawsThePictureTurnedAndMirroredLikeItsNode) {
    // Probes around the sprite's centre (50, 50) on a 100x100 output: top left, top right,
    // bottom left, bottom right, 5 pixels in from the centre lines.
    struct Case {
        const char* what;
        float rotation;
        bool flipX, flipY;
        float scaleX;
        // Expected colours by corner in the sprite's own axes. Turning alone therefore leaves them
        // as in the upright case, while a mirroring swaps them. "90 and flipX" expects the same as
        // "flipX" because the mirroring applies to the picture before the turn.
        Color4B tl, tr, bl, br;
    } cases[] = {
        {"upright", 0, false, false, 1, kRed, kGreen, kBlue, kWhite},
        {"flipX", 0, true, false, 1, kGreen, kRed, kWhite, kBlue},
        {"flipY", 0, false, true, 1, kBlue, kWhite, kRed, kGreen},
        {"scaleX -1", 0, false, false, -1, kGreen, kRed, kWhite, kBlue},
        // The probes turn with the sprite (clockwise on screen): a turn the wrong way reads
        // other quadrants.
        {"90 clockwise", 90, false, false, 1, kRed, kGreen, kBlue, kWhite},
        {"180", 180, false, false, 1, kRed, kGreen, kBlue, kWhite},
        {"30 clockwise", 30, false, false, 1, kRed, kGreen, kBlue, kWhite},
        {"90 and flipX", 90, true, false, 1, kGreen, kRed, kWhite, kBlue},
    };
    renderer(100, 100);
    // The empty name stands for the whole file. Both sheet frames show the same 40 x 20 picture as
    // quad.png, so one table serves all three.
    for (const char* frame : {"", "Plain.png", "Turned.png"}) {
        for (const Case& c : cases) {
            RefPtr<Sprite> sprite =
                *frame ? Sprite::createWithSpriteFrameName(frame) : Sprite::create("quad.png");
            sprite->setPosition(50, 50);
            sprite->setRotation(c.rotation);
            sprite->setFlipX(c.flipX);
            sprite->setFlipY(c.flipY);
            sprite->setScaleX(c.scaleX);
            auto image = drawn(*sprite);
            // The picture's quadrant centres, turned with the sprite.
            const float r = degreesToRadians(c.rotation);
            // Turns an offset from the centre into a pixel. Image rows run downwards, so this
            // formula turns clockwise on screen, as setRotation does. At 90 degrees the top left
            // probe (-10, -5) becomes (50 + 5, 50 - 10) = (55, 40), right of and above the centre.
            auto probe = [&](float x, float y) {
                float px = 50 + x * std::cos(r) - y * std::sin(r);
                float py = 50 + x * std::sin(r) + y * std::cos(r);
                return image->getPixel(int(px), int(py));
            };
            std::string what = std::string(*frame ? frame : "quad.png") + " " + c.what;
            EXPECT_TRUE(near(probe(-10, -5), c.tl)) << what << " tl " << str(probe(-10, -5));
            EXPECT_TRUE(near(probe(10, -5), c.tr)) << what << " tr " << str(probe(10, -5));
            EXPECT_TRUE(near(probe(-10, 5), c.bl)) << what << " bl " << str(probe(-10, 5));
            EXPECT_TRUE(near(probe(10, 5), c.br)) << what << " br " << str(probe(10, 5));
            // The sprite's corners are about 22.4 pixels from its centre, the half diagonal of 40
            // x 20. A point 25 below the centre is thus outside at any angle.
            EXPECT_TRUE(near(image->getPixel(50, 75), {0, 0, 0, 255})) << what << " outside";
        }
    }
}

// Draws the upright and the turned frame under 16 combinations of quarter turn and mirroring, and
// expects matching pictures.
TEST_F(SpriteTest, RotatedFrameDrawsLikeTheUprightOne) {
    renderer(100, 100);
    for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
        // The number holds both flags: bit 0 is flipX and bit 1 is flipY, so 0 to 3 covers the
        // four combinations.
        for (int flips = 0; flips < 4; ++flips) {
            std::unique_ptr<Image> images[2];
            int i = 0;
            for (const char* name : {"Plain.png", "Turned.png"}) {
                RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(name);
                sprite->setPosition(50, 50);
                sprite->setRotation(rotation);
                sprite->setFlipX(flips & 1);
                sprite->setFlipY(flips & 2);
                images[i++] = drawn(*sprite);
            }
            // SDL places quarter turns to within a pixel: a pixel differs only when no
            // neighbour of it in the other picture has its colour.
            int differing = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    // Only the position has leeway, one pixel each way. The colour must be equal
                    // exactly, so a swapped quadrant shows up as unmatched pixels.
                    bool matched = false;
                    for (int dy = -1; dy <= 1 && !matched; ++dy)
                        for (int dx = -1; dx <= 1 && !matched; ++dx)
                            matched =
                                images[0]->getPixel(x, y) == images[1]->getPixel(x + dx, y + dy);
                    differing += !matched;
                }
            EXPECT_EQ(differing, 0) << "rotation " << rotation << " flips " << flips;
        }
    }
}

// Setting the texture rectangle also sets the content size, so the anchor applies to the slice and
// not to the full picture.
TEST_F(SpriteTest, TextureRectShowsASliceClippedToThePicture) {
    renderer(40, 20);
    RefPtr<Sprite> sprite = Sprite::create("quad.png");
    sprite->setAnchorPoint({0, 0});
    sprite->setTextureRect(Rect(0, 0, 20, 20));  // the left half, as a progress bar does
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    auto image = drawn(*sprite);
    EXPECT_TRUE(near(image->getPixel(5, 5), kRed));
    EXPECT_TRUE(near(image->getPixel(5, 15), kBlue));
    // Column 30 would be green in the full picture. It is black because the slice ends at column
    // 20.
    EXPECT_TRUE(near(image->getPixel(30, 5), kBlack)) << str(image->getPixel(30, 5));

    // Bottom slice of an upward-filling gauge: (0, (T-e)h/T, w, h e/T) with e = T/2.
    sprite->setTextureRect(Rect(0, 10, 40, 10));
    image = drawn(*sprite);
    EXPECT_TRUE(near(image->getPixel(5, 15), kBlue)) << str(image->getPixel(5, 15));
    EXPECT_TRUE(near(image->getPixel(35, 15), kWhite));
    EXPECT_TRUE(near(image->getPixel(5, 5), kBlack));

    // The rectangle is cut to the picture: a width of 100 becomes 40.
    sprite->setTextureRect(Rect(0, 0, 100, 20));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 40, 20));
    // A negative width ends up as zero and the sprite draws nothing, so a gauge may run past
    // empty.
    sprite->setTextureRect(Rect(0, 0, -3, 20));  // a slice computed past its end
    EXPECT_EQ(sprite->getContentSize().width, 0);
    image = drawn(*sprite);
    EXPECT_TRUE(near(image->getPixel(5, 5), kBlack));
}

// The trimmed 10 x 10 part must appear where it sat in the 20 x 20 original, with the border
// around it left undrawn.
TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetInsideTheOriginalSize) {
    renderer(20, 20);
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("Trimmed.png");
    sprite->setAnchorPoint({0, 0});
    // ((20 - 10) / 2 + 2, (20 - 10) / 2 - 3): x 7..17, y 2..12 (y up) = rows 8..18.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(7, 2));
    auto image = drawn(*sprite);
    EXPECT_TRUE(near(image->getPixel(12, 13), kYellow)) << str(image->getPixel(12, 13));
    // The picture's top left corner is at column 7, row 8, so this point is just inside it. The
    // two black probes lie to its left and above it.
    EXPECT_TRUE(near(image->getPixel(8, 9), kYellow));
    EXPECT_TRUE(near(image->getPixel(5, 13), kBlack));
    EXPECT_TRUE(near(image->getPixel(12, 5), kBlack));
}

// A missing picture yields a usable sprite, not null, which keeps the name that was asked for.
// Asking three times for the same file and frame must log each name once.
TEST_F(SpriteTest, MissingPictureIsAPlaceholderLoggedOnce) {
    for (int i = 0; i < 3; ++i) {
        Sprite* file = Sprite::create("Pig/NoSuch.png");
        ASSERT_NE(file, nullptr);
        // Nothing tells the size of a missing file or frame, so the placeholder's own 64 x 64 is
        // used.
        EXPECT_EQ(file->getContentSize(), Size(64, 64));
        EXPECT_EQ(file->getPictureName(), "Pig/NoSuch.png");
        Sprite* frame = Sprite::createWithSpriteFrameName("NoSuchFrame.png");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getContentSize(), Size(64, 64));
        EXPECT_EQ(frame->getPictureName(), "NoSuchFrame.png");
    }
    EXPECT_EQ(logCount("Pig/NoSuch.png"), 1u);
    EXPECT_EQ(logCount("NoSuchFrame.png"), 1u);
    EXPECT_TRUE(TextureCache::getInstance().isMissing("Pig/NoSuch.png"));

    renderer(64, 64);
    RefPtr<Sprite> sprite = Sprite::create("Pig/NoSuch.png");
    sprite->setAnchorPoint({0, 0});
    auto image = drawn(*sprite);
    EXPECT_TRUE(near(image->getPixel(4, 4), {255, 0, 255, 255})) << str(image->getPixel(4, 4));
    EXPECT_TRUE(near(image->getPixel(12, 4), kBlack));
}

// A delay of 0.1 s is 6 frames at 1/60 s. The picture changes on frames 6 and 12, and the action
// ends on frame 18.
TEST_F(SpriteTest, AnimateShowsEachFrameForItsDelayAndEndsOnTheLast) {
    Scene* scene = runScene(Scene::create());
    Sprite* sprite = Sprite::create("nine.png");
    scene->addChild(sprite);
    // The reference keeps the animation alive after the first action has finished, for the second
    // run below.
    RefPtr<Animation> animation = Animation::create();  // used again after frames ran
    for (const char* file : {"quad.png", "digits.png", "sheet.png"})
        animation->addSpriteFrameWithFileName(file);
    animation->setDelayPerUnit(0.1f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    sprite->runAction(Animate::create(animation.get()));

    // Frame counts at 1/60 s and the picture shown after them.
    struct Step {
        int frames;
        const char* picture;
        Size size;
    } steps[] = {{1, "quad.png", {40, 20}},   {4, "quad.png", {40, 20}},
                 {1, "digits.png", {20, 24}}, {5, "digits.png", {20, 24}},
                 {1, "sheet.png", {64, 64}},  {30, "sheet.png", {64, 64}}};
    int total = 0;
    for (const Step& step : steps) {
        runFrames(step.frames);
        total += step.frames;
        EXPECT_EQ(sprite->getPictureName(), step.picture) << "after " << total << " frames";
        EXPECT_EQ(sprite->getContentSize(), step.size) << "after " << total << " frames";
    }
    // By frame 42 the action is long over and must have been removed from the sprite.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    animation->setRestoreOriginalFrame(true);
    // The first run left sheet.png showing. Putting nine.png back gives the second run an original
    // that is not one of its own frames.
    sprite->setDisplayFrame(SpriteFrame::create("nine.png"));
    sprite->runAction(Animate::create(animation.get()));
    // Ten frames are about 0.17 s, inside the second picture's time. Twenty more make 0.5 s, past
    // the 0.3 s duration, so the original is back.
    runFrames(10);
    EXPECT_EQ(sprite->getPictureName(), "digits.png");
    runFrames(20);
    EXPECT_EQ(sprite->getPictureName(), "nine.png");
}

// A sprite from the batch's own texture is added silently. One with another texture gets a log
// line naming the batch's sheet, but stays a child.
TEST_F(SpriteTest, BatchNodeDrawsItsSpritesAndNamesAStrangerInTheLog) {
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("sheet.png");
    batch->addChild(Sprite::createWithSpriteFrameName("Plain.png"));
    EXPECT_TRUE(logLines.empty());
    batch->addChild(Sprite::create("quad.png"), 1);
    EXPECT_EQ(logCount("sheet.png"), 1u);
    EXPECT_EQ(batch->getChildrenCount(), 2u);  // still added and drawn
    SdlRenderer& r = renderer(100, 100);
    // The picture itself is not examined: the two copies counted afterwards show that both sprites
    // were drawn.
    drawn(*batch);
    EXPECT_EQ(r.getStats().copies, 2u);
}
