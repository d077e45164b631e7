// The software renderer: show-all letterboxing, clipping, which SDL path draws what, and
// colour and opacity modulation.

#include "RenderFixture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using namespace colours;

using RendererTest = RenderFixture;

TEST_F(RendererTest, ShowAllFitsTheDesignAreaAndBlacksOutTheBars) {
    struct Case {
        Size output;
        Rect viewport;
        float scale;
    } cases[] = {
        {{480, 900}, {0, 0, 480, 900}, 1},      {{600, 900}, {60, 0, 480, 900}, 1},
        {{480, 1000}, {0, 50, 480, 900}, 1},    {{960, 1800}, {0, 0, 960, 1800}, 2},
        {{240, 900}, {0, 225, 240, 450}, 0.5f},
    };
    for (const Case& c : cases) {
        SdlRenderer& r = renderer(int(c.output.width), int(c.output.height), {480, 900});
        EXPECT_EQ(r.getViewport(), c.viewport) << c.output.width << "x" << c.output.height;
        EXPECT_FLOAT_EQ(r.getScale(), c.scale);
    }

    // 600x900: the design area spans pixels 60..539; a fill of all of it and more stays there.
    SdlRenderer& r = renderer(600, 900, {480, 900});
    r.beginFrame();
    r.fillRect(Rect(-100, -100, 700, 1100), AffineTransform::identity(), kWhite);
    RefPtr<Sprite> sprite = Sprite::create("quad.png");
    sprite->setAnchorPoint({0, 0});
    sprite->visit(r, AffineTransform::identity());  // design (0, 0): the bottom left corner
    r.endFrame();
    auto image = r.readPixels();
    EXPECT_TRUE(near(image->getPixel(59, 450), kBlack));
    EXPECT_TRUE(near(image->getPixel(60 + 200, 450), kWhite));
    EXPECT_TRUE(near(image->getPixel(539, 450), kWhite));
    EXPECT_TRUE(near(image->getPixel(540, 450), kBlack));
    EXPECT_TRUE(near(image->getPixel(60 + 5, 899 - 15), kRed)) << str(image->getPixel(65, 884));
    EXPECT_TRUE(near(image->getPixel(60 + 35, 899 - 5), kWhite));
}

TEST_F(RendererTest, ClipsNestAndAnEmptyClipDrawsNothing) {
    SdlRenderer& r = renderer(100, 100);
    auto fillAll = [&] { r.fillRect(Rect(0, 0, 100, 100), AffineTransform::identity(), kWhite); };
    r.beginFrame();
    r.pushClip(Rect(10, 10, 50, 50));   // scene space, y up: rows 40..89
    r.pushClip(Rect(30, 0, 100, 100));  // intersected: x 30..59
    fillAll();
    r.popClip();
    r.pushClip(Rect(80, 80, 10, 10));  // outside the outer clip: empty
    fillAll();
    r.popClip();
    r.popClip();
    r.endFrame();
    auto image = r.readPixels();
    EXPECT_TRUE(near(image->getPixel(45, 70), kWhite));
    EXPECT_TRUE(near(image->getPixel(20, 70), kBlack));  // outside the inner clip
    EXPECT_TRUE(near(image->getPixel(45, 20), kBlack));  // outside the outer clip
    EXPECT_TRUE(near(image->getPixel(85, 15), kBlack));  // the empty clip drew nothing
}

TEST_F(RendererTest, RotatedRectanglesAreCopiesSkewIsGeometryOffscreenIsCulled) {
    SdlRenderer& r = renderer(200, 200);
    struct Case {
        const char* what;
        float parentScaleX, childRotation;
        Vec2 position;
        unsigned copies, geometry, culled;
    } cases[] = {
        {"plain", 1, 0, {100, 100}, 1, 0, 0},
        {"rotated", 1, 33, {100, 100}, 1, 0, 0},
        {"stretched and rotated", 2, 45, {50, 100}, 0, 1, 0},
        {"far away", 1, 10, {900, 100}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        RefPtr<Node> parent = Node::create();
        parent->setScaleX(c.parentScaleX);
        Sprite* sprite = Sprite::create("quad.png");
        sprite->setRotation(c.childRotation);
        sprite->setPosition(c.position);
        parent->addChild(sprite);
        auto image = drawn(*parent);
        EXPECT_EQ(r.getStats().copies, c.copies) << c.what;
        EXPECT_EQ(r.getStats().geometry, c.geometry) << c.what;
        EXPECT_EQ(r.getStats().culled, c.culled) << c.what;
        if (c.geometry) {
            // The skewed quad still lands around its centre (100, 100) in red, green, ...
            int lit = 0;
            for (int y = 60; y < 140; ++y)
                for (int x = 40; x < 160; ++x)
                    lit += !near(image->getPixel(x, y), kBlack);
            EXPECT_GT(lit, 40 * 20) << c.what;
        }
    }
}

TEST_F(RendererTest, ColourAndOpacityModulateThePicture) {
    renderer(40, 20);
    RefPtr<Sprite> sprite = Sprite::create("quad.png");
    sprite->setAnchorPoint({0, 0});
    sprite->setColor({255, 0, 0});
    auto image = drawn(*sprite);
    EXPECT_TRUE(near(image->getPixel(35, 15), kRed));   // white -> red
    EXPECT_TRUE(near(image->getPixel(35, 5), kBlack));  // green -> black
    sprite->setColor(Color3B::white());
    sprite->setOpacity(128);
    image = drawn(*sprite);
    EXPECT_TRUE(near(image->getPixel(35, 15), {128, 128, 128, 255}, 3))
        << str(image->getPixel(35, 15));
    sprite->setOpacity(0);
    image = drawn(*sprite);
    EXPECT_TRUE(near(image->getPixel(35, 15), kBlack));
}

TEST_F(RendererTest, LargeSparsePicturesLookTheSameCopiedTileByTile) {
    // 200 x 160 (big enough for the tiled copy): left half clear but for one red pixel,
    // right half opaque green over a band of half-transparent blue rows.
    auto image = Image::create(200, 160, {0, 0, 0, 0});
    for (int y = 0; y < 160; ++y)
        for (int x = 100; x < 200; ++x)
            image->setPixel(x, y, y >= 64 && y < 96 ? Color4B{0, 0, 255, 128} : kGreen);
    image->setPixel(40, 40, kRed);
    RefPtr<Texture> texture = Texture::createWithImage(std::move(image), "sparse");
    RefPtr<Sprite> sprite = Sprite::createWithTexture(texture.get());
    sprite->setAnchorPoint({0, 0});
    const Color4B halfBlue{0, 0, 128, 255};  // half blue over the black frame

    struct Case {
        float scale;
        bool flipX;
    } cases[] = {{1, false}, {1, true}, {1.5f, false}};
    for (const Case& c : cases) {
        renderer(300, 240);
        sprite->setScale(c.scale);
        sprite->setFlipX(c.flipX);
        auto out = drawn(*sprite);
        const float top = 240 - 160 * c.scale;  // the picture stands on the bottom edge
        auto at = [&](int x, int y) {           // a picture pixel's place on screen
            int sx = c.flipX ? 199 - x : x;
            return out->getPixel(int((sx + 0.5f) * c.scale), int(top + (y + 0.5f) * c.scale));
        };
        EXPECT_TRUE(near(at(40, 40), kRed)) << c.scale << c.flipX << str(at(40, 40));
        EXPECT_TRUE(near(at(10, 10), kBlack)) << c.scale << c.flipX;
        EXPECT_TRUE(near(at(150, 20), kGreen)) << c.scale << c.flipX;
        EXPECT_TRUE(near(at(150, 80), halfBlue, 3)) << c.scale << c.flipX << str(at(150, 80));
        // Where two runs of tiles meet (x 128, y 32 and 64) there is no seam.
        for (int y = int(top); y < 240; ++y) {
            int x = int((c.flipX ? 200 - 128 : 128) * c.scale);
            Color4B pixel = out->getPixel(x, y);
            EXPECT_FALSE(near(pixel, kBlack)) << "seam at " << x << "," << y;
            if (near(pixel, kBlack)) break;
        }
    }
}

// Whether a picture blends is found from its pixels as they are when first asked (a
// headless run never asks); a pixel set that is not opaque makes it blend from then on.
TEST_F(RendererTest, PictureAlphaIsFoundFromThePixelsWhenFirstAskedAndKeptBySetPixel) {
    auto opaque = Image::create(4, 3, {10, 20, 30, 255});
    RefPtr<Texture> texture = Texture::createWithImage(std::move(opaque), "opaque");
    EXPECT_FALSE(texture->hasAlpha());

    auto painted = Image::create(4, 3, {0, 0, 0, 0});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            painted->setPixel(x, y, kRed);
    EXPECT_FALSE(painted->hasAlpha());
    painted->setPixel(3, 2, {0, 0, 0, 128});
    EXPECT_TRUE(painted->hasAlpha());
    painted->setPixel(3, 2, kRed);
    EXPECT_TRUE(painted->hasAlpha());

    auto clear = Image::create(4, 3, {0, 0, 0, 0});
    clear->setPixel(0, 0, kRed);
    EXPECT_TRUE(Texture::createWithImage(std::move(clear), "clear")->hasAlpha());
}
