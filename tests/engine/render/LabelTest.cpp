// TTF labels: wrapping (words, CJK characters, long words, line ends), alignment, Chinese
// glyphs through the fallback font, and keeping the rasterised text.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "RenderFixture.h"
#include "engine/Label.h"
#include "engine/Texture.h"

using namespace engine;

namespace {

// The game's label font.
constexpr const char* kFont = "Arial";
// Measured widths and the labels under test share this size; otherwise a width taken from widthOf
// would say nothing about where a label wraps.
constexpr float kSize = 30;

// Lays out a real label without a fixed width. Tests derive their limits from this instead of
// fixed numbers, so they don't depend on the exact metrics of the font found.
float widthOf(const std::string& text) {
    RefPtr<Label> label = Label::create(text, kFont, kSize);
    return label->getContentSize().width;
}

// Columns of the rasterised text that hold any ink.
std::pair<int, int> inkColumns(const Label& label) {
    // Needs a label that has a texture; an empty one or one without a font has none.
    const Image* image = label.getTexture()->getImage();
    // Starts with first beyond the right edge and last before the left one, so an image without
    // ink gives {width, -1}. Pixels with an alpha of 128 or less count as soft edges, not ink.
    int first = image->getWidth(), last = -1;
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x)
            if (image->getPixel(x, y).a > 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The separator goes between lines only: {"a", "b"} with " " gives "a b", and no lines give an
// empty string.
std::string joined(const std::vector<std::string>& lines, const char* separator) {
    std::string all;
    for (std::size_t i = 0; i < lines.size(); ++i)
        all += (i ? separator : "") + lines[i];
    return all;
}

}  // namespace

using LabelTest = RenderFixture;

TEST_F(LabelTest, FixedWidthWrapsGreedilyAtTheRightPlaces) {
    struct Case {
        const char* what;
        std::string text;
        float width;
        const char* separator;  // what the breaks took out
        std::size_t lines;      // 0: just check every line is as full as it can be
    } cases[] = {
        {"CJK per character", "确定退出游戏吗？", widthOf("确定退") + 1, "", 3},
        {"between words", "hello world again", widthOf("hello world") + 2, " ", 2},
        {"a word wider than the line", "abcdefghijklmnop", widthOf("abcd") + 1, "", 0},
        {"mixed", "Level 3 完成了！bones 200", widthOf("Level 3 完") + 1, "", 0},
        // "，" may not start a line: the character before it goes down with it
        // ("一二" / "三，四" / "五").
        {"closing mark", "一二三，四五", widthOf("一二三") + 1, "", 3},
    };
    // The widths in the table are a measured beginning of the text plus a pixel or two of slack,
    // so rounding can't push its last character out. Eight CJK characters at three to a line make
    // 3 + 3 + 2, so three lines.
    for (const Case& c : cases) {
        RefPtr<Label> label =
            Label::create(c.text, kFont, kSize, Size(c.width, 0), TextHAlignment::Center);
        const auto& lines = label->getLines();
        if (c.lines) {
            EXPECT_EQ(lines.size(), c.lines) << c.what;
        }
        // Also covers the cases with a line count of 0, which must still wrap at least once.
        EXPECT_GT(lines.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(label->getContentSize().width, c.width) << c.what;
        // Putting the lines together again shows that wrapping neither lost nor doubled a
        // character.
        std::string rejoined = joined(lines, c.separator);
        if (*c.separator == '\0') {
            // Mixed text loses the spaces it broke at; compare without spaces there.
            std::string a = c.text, b = rejoined;
            std::erase(a, ' ');
            std::erase(b, ' ');
            EXPECT_EQ(b, a) << c.what;
        } else {
            EXPECT_EQ(rejoined, c.text) << c.what;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Each line is measured again as a label of its own, independently of the widths the
            // wrapping worked with.
            EXPECT_LE(widthOf(lines[i]), c.width) << c.what << " line " << i << " " << lines[i];
            EXPECT_NE(lines[i].front(), ' ') << c.what;
            EXPECT_NE(lines[i].back(), ' ') << c.what;
            // The marks take several bytes in UTF-8, so they are compared as strings; rfind with
            // position 0 matches only at the start of the line.
            for (const char* mark : {"，", "。", "？", "！"})
                EXPECT_NE(lines[i].rfind(mark, 0), 0u)
                    << c.what << " line " << i << " " << lines[i];
        }
    }
}

TEST_F(LabelTest, SizeFollowsTheTextUnlessFixed) {
    RefPtr<Label> free = Label::create("Hi", kFont, kSize);
    // A copy, since the label's own size changes with the next setString.
    const Size one = free->getContentSize();
    EXPECT_GT(one.width, 10);
    EXPECT_GE(one.height, kSize);
    free->setString("Hi\nthere");
    EXPECT_EQ(free->getLines().size(), 2u);
    // Line height doesn't depend on the letters: two lines are exactly twice as high as one.
    EXPECT_FLOAT_EQ(free->getContentSize().height, 2 * one.height);
    RefPtr<Label> fixed = Label::create("Hi", kFont, kSize, Size(300, 120), TextHAlignment::Left,
                                        TextVAlignment::Center);
    EXPECT_EQ(fixed->getContentSize(), Size(300, 120));
    // Empty text is valid: it has no size and no texture, so code that uses the texture must allow
    // for null.
    RefPtr<Label> empty = Label::create("", kFont, kSize);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(free->getDisplayText(), "Hi\nthere");
}

TEST_F(LabelTest, ATextMeasuresTheSameHoweverManyOthersWereMeasuredBetween) {
    // Far more texts than the table of measured runs holds, many of one length, so that
    // they share and take over its slots; one that is longer than any it keeps; and the
    // same text at two sizes.
    std::vector<std::string> texts;
    for (int wide = 0; wide < 40; ++wide)
        for (int narrow = 0; narrow < 60; ++narrow)
            texts.push_back(std::string(wide, 'W') + std::string(narrow, 'i') + "x");
    texts.push_back(std::string(80, 'W') + "x");
    std::vector<float> first;
    for (const std::string& text : texts)
        first.push_back(widthOf(text));
    for (std::size_t i = texts.size(); i-- > 0;)
        ASSERT_FLOAT_EQ(widthOf(texts[i]), first[i]) << texts[i];
    EXPECT_LT(first[1], first[60]) << "i is narrower than W";
    RefPtr<Label> smaller = Label::create(texts[61], kFont, kSize / 2);
    EXPECT_LT(smaller->getContentSize().width, first[61]);
}

TEST_F(LabelTest, LinesAlignInsideTheFixedWidth) {
    const float textWidth = widthOf("Hi");
    struct Case {
        TextHAlignment alignment;
        float expectedLeft;
    } cases[] = {{TextHAlignment::Left, 0},
                 {TextHAlignment::Center, (300 - textWidth) / 2},
                 {TextHAlignment::Right, 300 - textWidth}};
    for (const Case& c : cases) {
        RefPtr<Label> label = Label::create("Hi", kFont, kSize, Size(300, 0), c.alignment);
        auto [first, last] = inkColumns(*label);
        // Ink rarely fills a glyph's full advance width, hence the tolerance of 6. For a text 40
        // wide, centring leaves (300 - 40) / 2 = 130 on the left, and the ink should span about
        // 130 to 170.
        EXPECT_NEAR(first, c.expectedLeft, 6) << int(c.alignment);
        EXPECT_NEAR(last, c.expectedLeft + textWidth, 6) << int(c.alignment);
    }
}

TEST_F(LabelTest, ChineseTextShowsRealGlyphs) {
    const std::string text = "确定退出游戏吗？";
    SdlRenderer& r = renderer(480, 100);
    RefPtr<Label> label = Label::create(text, kFont, kSize);
    label->setPosition(240, 50);
    auto image = drawn(*label);
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 480; ++x)
            lit += image->getPixel(x, y).r > 128;
    // Asks for 60 bright pixels per character on average, 480 in all, which blank or barely drawn
    // glyphs would not reach.
    EXPECT_GT(lit, 8 * 60) << "too little ink for eight Chinese characters";
    // At least 8 * 30 * 0.8 = 192 wide, as the characters are about as wide as the font size.
    EXPECT_GT(label->getContentSize().width, 8 * kSize * 0.8f);
    (void)r;

    // Each character looks different: missing glyphs would all be the same box.
    std::set<std::vector<std::uint32_t>> shapes;
    for (const char* ch : {"确", "定", "退", "出", "游", "戏", "吗", "？"}) {
        RefPtr<Label> one = Label::create(ch, kFont, kSize);
        const Image* glyph = one->getTexture()->getImage();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < glyph->getHeight(); ++y)
            for (int x = 0; x < glyph->getWidth(); ++x)
                pixels.push_back(glyph->getPixel(x, y).a);
        // The set drops equal pixel lists, so two characters drawn alike would leave fewer than
        // eight.
        shapes.insert(pixels);
    }
    EXPECT_EQ(shapes.size(), 8u);
}

TEST_F(LabelTest, TextIsRasterisedOnlyWhenItChangesAndTintedByColour) {
    RefPtr<Label> label = Label::create("Score 10", kFont, kSize);
    Texture* texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    label->setString("Score 10");
    // The same text again must keep the texture: the pointer serves only to tell whether it was
    // replaced.
    EXPECT_EQ(label->getTexture(), texture);
    label->setString("Score 11");
    EXPECT_NE(label->getTexture(), texture);

    SdlRenderer& r = renderer(200, 50);
    label->setAnchorPoint({0, 0});
    // Three clearly different channel values, so swapped channels would show as well as a missing
    // tint.
    label->setColor({255, 102, 1});
    auto image = drawn(*label);
    int tinted = 0, other = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x) {
            Color4B p = image->getPixel(x, y);
            // Only bright pixels are judged, because edge pixels are mixed with the black
            // background. Fully tinted ones have green near 102 and blue near 1; untinted white
            // would count as other.
            if (p.r > 200) (p.g < 120 && p.b < 10 ? tinted : other)++;
        }
    EXPECT_GT(tinted, 30);
    EXPECT_EQ(other, 0);
    (void)r;
}

// A label is rasterised when it is first drawn: what it shows then is its state at that
// time, laid out as a label made with that state would be.
TEST_F(LabelTest, ALabelChangedBeforeItIsDrawnShowsItsLastState) {
    renderer(240, 80);
    RefPtr<Label> changed =
        Label::create("Score 10", kFont, kSize, Size(240, 80), TextHAlignment::Left);
    changed->setString("分数 12 points");
    changed->setHorizontalAlignment(TextHAlignment::Right);
    changed->setVerticalAlignment(TextVAlignment::Bottom);
    RefPtr<Label> made = Label::create("分数 12 points", kFont, kSize, Size(240, 80),
                                       TextHAlignment::Right, TextVAlignment::Bottom);
    EXPECT_EQ(changed->getContentSize(), made->getContentSize());
    EXPECT_EQ(changed->getLines(), made->getLines());
    for (Label* label : {changed.get(), made.get()})
        label->setAnchorPoint({0, 0});
    auto shown = drawn(*changed);
    auto expected = drawn(*made);
    int ink = 0, differing = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 240; ++x) {
            ink += expected->getPixel(x, y).r > 128;
            differing += !(shown->getPixel(x, y) == expected->getPixel(x, y));
        }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differing, 0);
    // Drawn once, the text is not rasterised again for the next frames.
    Texture* texture = changed->getTexture();
    ASSERT_NE(texture, nullptr);
    drawn(*changed);
    EXPECT_EQ(changed->getTexture(), texture);
}

// Fontconfig reads its configuration once per process, so the font-less case runs in a
// child process of this test program with a configuration that has no fonts.
TEST_F(LabelTest, WithoutAnyFontALabelIsAPlaceholderAndLogsOnce) {
    // The variable marks the child. Without it the test starts itself again and judges the result;
    // with it the checks below run, so the child never starts another child.
    if (!std::getenv("HOOF_RENDER_NO_FONTS")) {
        std::string command("env FONTCONFIG_FILE='");
        // Set for certain here, because the fixture's SetUp fails without it and the body is then
        // not run. The child inherits it.
        command.append(std::getenv("HOOF_TEST_DATA"))
            .append("/render/no-fonts.conf' HOOF_RENDER_NO_FONTS=1 '")
            .append(std::filesystem::read_symlink("/proc/self/exe").string())
            .append(
                "' --gtest_filter=LabelTest.WithoutAnyFontALabelIsAPlaceholderAndLogsOnce 2>&1");
        std::string output;
        FILE* child = ::popen(command.c_str(), "r");
        ASSERT_NE(child, nullptr);
        char buffer[4096];
        // Reads until the child closes its output; closing the pipe earlier could break off a
        // child that is still writing.
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, child))
            output.append(buffer, n);
        const int status = ::pclose(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        // The exit status alone is not enough: a filter that matches no test can also end with 0,
        // for instance after this test is renamed.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    renderer(200, 60);
    RefPtr<Label> label = Label::create("确定退出", kFont, kSize);
    // A second label with other text but the same font, so the single log line expected below is
    // per font and not per label.
    RefPtr<Label> other = Label::create("Score", kFont, kSize);
    EXPECT_TRUE(label->isFontMissing());
    EXPECT_EQ(label->getTexture(), nullptr);
    // The label keeps a size without a texture, so layouts built on it don't collapse.
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_GT(label->getContentSize().height, 0);
    EXPECT_EQ(label->getDisplayText(), "确定退出");
    EXPECT_EQ(logCount("no usable font for \"Arial\""), 1u);
    label->setAnchorPoint({0, 0});
    auto image = drawn(*label);
    // Rows count from the top, so row 55 of 60 lies near the bottom, where the anchor places the
    // label. The placeholder is drawn as a purple area there.
    EXPECT_TRUE(near(image->getPixel(5, 55), {160, 0, 160, 255}, 20))
        << str(image->getPixel(5, 55));
}
