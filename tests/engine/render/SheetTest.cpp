// Sprite-sheet property lists: frames, rotation, trimming, and sheets that are wrong.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

using namespace engine;

using SheetTest = RenderFixture;

// Loads a sheet of three frames, checks what the cache holds for each, then loads it again and
// removes it. The log must stay empty throughout.
TEST_F(SheetTest, FramesKeepTheirRectangleRotationOffsetAndOriginalSize) {
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(cache.getSpriteFrameCount(), 3u);
    // The rectangle has the upright size even for a rotated frame: Turned.png is 40 x 20, and only
    // the flag tells that it lies turned in the sheet. The offset runs from the centre of the
    // original size to the centre of the trimmed part, with y up.
    struct Expect {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    } frames[] = {
        {"Plain.png", {0, 0, 40, 20}, false, {0, 0}, {40, 20}},
        {"Turned.png", {0, 24, 40, 20}, true, {0, 0}, {40, 20}},
        {"Trimmed.png", {44, 0, 10, 10}, false, {2, -3}, {20, 20}},
    };
    for (const Expect& e : frames) {
        SpriteFrame* frame = cache.getSpriteFrameByName(e.name);
        // A fatal check, since the lines below dereference the frame.
        ASSERT_NE(frame, nullptr) << e.name;
        EXPECT_EQ(frame->getRect(), e.rect) << e.name;
        EXPECT_EQ(frame->isRotated(), e.rotated) << e.name;
        EXPECT_EQ(frame->getOffset(), e.offset) << e.name;
        EXPECT_EQ(frame->getOriginalSize(), e.original) << e.name;
        EXPECT_EQ(frame->getName(), e.name);
        EXPECT_EQ(frame->getTexture()->getName(), "sheet.png");
    }
    // A second load changes nothing; removing the sheet removes its frames.
    EXPECT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(cache.getSpriteFrameCount(), 3u);
    cache.removeSpriteFramesFromFile("sheet.plist");
    EXPECT_FALSE(cache.hasSpriteFrame("Plain.png"));
    EXPECT_TRUE(logLines.empty());
}

// Loading is all or nothing: one bad frame must keep the other frames of its sheet out too. In
// malformed.plist the fault names BadTurned.png, and it is BadPlain.png that must not be found.
TEST_F(SheetTest, BadSheetsAreRefusedWholeWithTheirFault) {
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    struct Case {
        const char* plist;
        const char* fault;  // part of the log line
        const char* frame;  // a frame of that sheet that must not be there
    } cases[] = {
        {"malformed.plist", "BadTurned.png", "BadPlain.png"},
        {"outside.plist", "lies outside", "OutPlain.png"},
        {"nosuch.plist", "cannot read the sheet \"nosuch.plist\"", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the single line counted below belongs to this sheet.
        logLines.clear();
        EXPECT_FALSE(cache.addSpriteFramesWithFile(c.plist)) << c.plist;
        EXPECT_EQ(logCount(c.fault), 1u)
            << c.plist << ": " << (logLines.empty() ? "" : logLines[0]);
        // An unreadable sheet has no frame to look for, so its entry is null.
        if (c.frame) {
            EXPECT_FALSE(cache.hasSpriteFrame(c.frame)) << c.plist;
        }
    }
    // The total also catches frames that the table does not name.
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
}

// Writes one small sheet per case, valid but for a single value. A comparison with NaN is false,
// so tests such as x < 0 or x > width would both let it through.
TEST_F(SheetTest, NumbersThatAreNotFiniteAreRefused) {
    // strtof reads "nan" and "inf"; such a frame would slip past every range check.
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"frame", "{{nan,0},{40,20}}"},
        {"frame", "{{0,0},{inf,20}}"},
        {"offset", "{0,-nan}"},
        {"sourceSize", "{40,infinity}"},
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hoof-sheet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Starts from three valid values and overwrites one. The conditional yields the string
        // itself, not a copy, so the key "offset" turns offset into "{0,-nan}" and leaves the
        // other two valid.
        std::string frame = "{{0,0},{40,20}}", offset = "{0,0}", source = "{40,20}";
        (std::string(c.key) == "frame"    ? frame
         : std::string(c.key) == "offset" ? offset
                                          : source) = c.value;
        // A new name for each case, odd1.plist onwards, keeps a case from meeting anything
        // remembered under an earlier path.
        const std::string plist = (dir / ("odd" + std::to_string(++n) + ".plist")).string();
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file before the cache reads it.
        std::ofstream(plist) << "<plist><dict><key>frames</key><dict><key>Odd.png</key><dict>"
                             << "<key>frame</key><string>" << frame << "</string>"
                             << "<key>offset</key><string>" << offset << "</string>"
                             << "<key>sourceSize</key><string>" << source << "</string>"
                             << "</dict></dict></dict></plist>";
        logLines.clear();
        EXPECT_FALSE(cache.addSpriteFramesWithFile(plist));
        // The message has to name the frame, not just the sheet.
        EXPECT_EQ(logCount("frame \"Odd.png\": "), 1u) << (logLines.empty() ? "" : logLines[0]);
        EXPECT_FALSE(cache.hasSpriteFrame("Odd.png"));
    }
    std::filesystem::remove_all(dir);
}

// The load succeeds although the texture is missing, with one line in the log. The sprite takes
// the 20 x 20 original size from the sheet, so layout does not change with the lost picture.
TEST_F(SheetTest, SheetWithAMissingTextureGivesPlaceholderFramesOfTheRightSize) {
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("lost-texture.plist"));
    EXPECT_EQ(logCount("nosuch.png"), 1u);
    Sprite* sprite = Sprite::createWithSpriteFrameName("LostTrimmed.png");
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    EXPECT_TRUE(sprite->getTexture()->isPlaceholder());
    EXPECT_EQ(sprite->getPictureName(), "LostTrimmed.png");
}
