// Digit labels from a character atlas and scale-9 pictures.

#include "RenderFixture.h"
#include "engine/LabelAtlas.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

using namespace engine;
using namespace colours;

using LabelAtlasTest = RenderFixture;
using Scale9Test = RenderFixture;

// The cell follows from the character's distance to the first one: '3' is 3 after '0', so column 1
// of row 1, at x 10 and y 12. '4' would need a fifth cell and '/' lies one before '0', so neither
// is found. Starting at 47, which is '/', shifts everything by one and gives '2' the last cell.
TEST_F(LabelAtlasTest, CellsAreCountedInTexturePixelsFromTheFirstCharacter) {
    // digits.png: 20x24, cells 10x12, two per row.
    struct Case {
        int start;
        char character;
        bool found;
        Rect cell;
    } cases[] = {
        {'0', '0', true, {0, 0, 10, 12}},
        {'0', '1', true, {10, 0, 10, 12}},
        {'0', '3', true, {10, 12, 10, 12}},
        {'0', '4', false, {}},
        {'0', '/', false, {}},
        {47, '/', true, {0, 0, 10, 12}},
        {47, '2', true, {10, 12, 10, 12}},
    };
    for (const Case& c : cases) {
        RefPtr<LabelAtlas> label = LabelAtlas::create("", "digits.png", 10, 12, c.start);
        Rect cell;
        EXPECT_EQ(label->cellFor(c.character, &cell), c.found) << c.start << " " << c.character;
        // The rectangle is compared only for a found character; for the others just the returned
        // false counts.
        if (c.found) {
            EXPECT_EQ(cell, c.cell) << c.start << " " << c.character;
        }
    }
}

TEST_F(LabelAtlasTest, DrawsOneCellPerCharacterAndLeavesUnknownOnesBlank) {
    // Ten pixels wider than the four cells, so that the area to the right of the text can be
    // checked for stray drawing. The renderer must exist before drawn() is called.
    renderer(50, 12);
    RefPtr<LabelAtlas> label = LabelAtlas::create("3120", "digits.png", 10, 12, '0');
    EXPECT_EQ(label->getContentSize(), Size(40, 12));
    EXPECT_EQ(label->getPictureName(), "digits.png");
    label->setAnchorPoint({0, 0});
    auto image = drawn(*label);
    const Color4B expected[] = {kWhite, kGreen, kBlue, kRed};
    // Samples the middle of each cell, x 5, 15, 25 and 35, away from the borders where filtering
    // may mix neighbouring colours.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(image->getPixel(i * 10 + 5, 6), expected[i])) << i;
    EXPECT_TRUE(near(image->getPixel(45, 6), kBlack));

    // 'x' and '9' both have no cell here, and the next string has an unknown character again, yet
    // the label may log only once.
    label->setString("1x9");
    label->setString("x1");
    EXPECT_EQ(label->getDisplayText(), "x1");
    EXPECT_EQ(label->getContentSize(), Size(20, 12));
    EXPECT_EQ(logCount("digits.png"), 1u);  // logged once for the label
    image = drawn(*label);
    EXPECT_TRUE(near(image->getPixel(5, 6), kBlack));
    // The unknown 'x' still takes up its ten pixels, so the '1' is drawn in the second cell and
    // not moved to the left.
    EXPECT_TRUE(near(image->getPixel(15, 6), kGreen));
}

TEST_F(Scale9Test, CornersKeepTheirSizeWhileEdgesAndCentreStretch) {
    struct Probe {
        int x, y;
        Color4B colour;
    };
    struct Case {
        Size size;
        std::vector<Probe> probes;
    } cases[] = {
        // 90x60: corners 10x10, edges stretched between them, centre 70x40.
        {{90, 60},
         {{1, 1, kRed},
          {9, 9, kRed},
          {80, 9, kGreen},
          {89, 0, kGreen},
          {0, 59, kBlue},
          {9, 50, kBlue},
          {80, 50, kYellow},
          {89, 59, kYellow},
          {10, 5, kGrey},
          {79, 5, kGrey},
          {5, 10, kGrey},
          {5, 49, kGrey},
          {45, 30, kBlack},
          {11, 11, kBlack},
          {78, 48, kBlack}}},
        // Smaller than two corners: they shrink to 6x6 and the centre vanishes.
        {{12, 12}, {{1, 1, kRed}, {5, 5, kRed}, {6, 1, kGreen}, {1, 6, kBlue}, {10, 10, kYellow}}},
    };
    // In the 12x12 case half the size is 6, so the left corners cover columns 0 to 5 and the right
    // ones start at 6; the red probe at 5,5 and the green one at 6,1 sit on either side of that
    // border.
    for (const Case& c : cases) {
        renderer(int(c.size.width), int(c.size.height));
        RefPtr<Scale9Sprite> nine = Scale9Sprite::create("nine.png");
        EXPECT_EQ(nine->getOriginalSize(), Size(30, 30));
        EXPECT_EQ(nine->getContentSize(), Size(30, 30));
        // Until this call the content size is that of the picture, 30x30; from here on it is the
        // preferred size.
        nine->setPreferredSize(c.size);
        EXPECT_EQ(nine->getContentSize(), c.size);
        // Puts the lower left corner at the origin, so the picture fills the output exactly and
        // probe positions are picture positions.
        nine->setAnchorPoint({0, 0});
        auto image = drawn(*nine);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(image->getPixel(p.x, p.y), p.colour))
                << c.size.width << "x" << c.size.height << " at " << p.x << "," << p.y << " "
                << str(image->getPixel(p.x, p.y));
    }
}

TEST_F(Scale9Test, FromAFrameOrAMissingOne) {
    // The fixture empties the frame cache before each test, so the sheet has to be loaded here;
    // without it "Turned.png" would be just another missing frame.
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    RefPtr<Scale9Sprite> turned = Scale9Sprite::createWithSpriteFrameName("Turned.png");
    // The size is that of the upright picture, although the sheet stores it rotated.
    EXPECT_EQ(turned->getContentSize(), Size(40, 20));
    EXPECT_EQ(turned->getPictureName(), "Turned.png");
    // A rotated frame stretched: its quadrant colours stay in their corners.
    renderer(80, 40);
    turned->setPreferredSize({80, 40});
    turned->setAnchorPoint({0, 0});
    auto image = drawn(*turned);
    EXPECT_TRUE(near(image->getPixel(2, 2), kRed)) << str(image->getPixel(2, 2));
    EXPECT_TRUE(near(image->getPixel(77, 2), kGreen)) << str(image->getPixel(77, 2));
    EXPECT_TRUE(near(image->getPixel(2, 37), kBlue)) << str(image->getPixel(2, 37));
    EXPECT_TRUE(near(image->getPixel(77, 37), kWhite)) << str(image->getPixel(77, 37));

    RefPtr<Scale9Sprite> missing = Scale9Sprite::createWithSpriteFrameName("Gone.png");
    // A missing frame still gives a usable sprite: it has a 64x64 placeholder size, keeps the name
    // that was asked for and logs once.
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getContentSize(), Size(64, 64));
    EXPECT_EQ(missing->getPictureName(), "Gone.png");
    EXPECT_EQ(logCount("Gone.png"), 1u);
}
