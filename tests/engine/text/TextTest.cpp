// The shared text helpers: which byte sequences are UTF-8, hexadecimal bytes both ways,
// trimming, and numbers read only when the whole text is one.

#include "engine/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace std::string_literals;

TEST(TextTest, Utf8IsCheckedSequenceBySequence) {
    struct Case {
        std::string text;
        bool valid;
        const char* what;
    };
    // The invalid rows sit right next to valid ones: F4 8F BF BF is U+10FFFF, while F4 90 80 80
    // would be U+110000. C0 AF and E0 80 AF both spell 2F, which fits in one byte. The s suffix
    // keeps the text after the NUL; a plain literal would arrive empty.
    const Case cases[] = {
        {"", true, "empty"},
        {"plain ascii", true, "ASCII"},
        {"\0inside"s, true, "a NUL byte is a character"},
        {"确定退出游戏吗？", true, "Chinese"},
        {"\xF0\x9F\x90\x96", true, "four bytes (U+1F416)"},
        {"\xF4\x8F\xBF\xBF", true, "U+10FFFF, the last code point"},
        {"\x80", false, "a stray continuation byte"},
        {"\xE7\xA1", false, "a cut sequence"},
        {"\xC0\xAF", false, "an overlong slash"},
        {"\xE0\x80\xAF", false, "an overlong three-byte form"},
        {"\xED\xA0\x80", false, "a surrogate"},
        {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
        {"\xFF", false, "a byte that starts nothing"},
        {"ok\xE7", false, "cut at the end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::isValidUtf8(c.text), c.valid) << c.what;
    // The index counts bytes: 确 is E7 A1 AE, so the sequence at byte 1 is 3 long.
    EXPECT_EQ(engine::utf8SequenceLength("a确", 0), 1u);
    EXPECT_EQ(engine::utf8SequenceLength("a确", 1), 3u);
    // A cut sequence gives 0, so a loop that steps by this length has to stop on 0 or it never
    // advances.
    EXPECT_EQ(engine::utf8SequenceLength("\xE7\xA1", 0), 0u);
}

TEST(TextTest, HexCarriesEveryByteBothWays) {
    // Bytes from 80 up are negative where char is signed; widened with their sign they would print
    // more than two digits.
    const std::string bytes = "\x00\x01\x7f\x80\xfe\xff ok"s;
    EXPECT_EQ(engine::toHex(bytes), "00017f80feff206f6b");
    EXPECT_EQ(engine::fromHex(engine::toHex(bytes)), bytes);
    EXPECT_EQ(engine::toHex(""), "");
    // An optional that holds an empty string, distinct from the nullopt of a refusal.
    EXPECT_EQ(engine::fromHex(""), std::string());
    // Odd lengths, a letter past f, a sign and a blank are refused, and so are capitals: only the
    // lower-case form that toHex writes is read back.
    for (const char* bad : {"0", "abc", "0g", "AB", "-1", "0 "})
        EXPECT_EQ(engine::fromHex(bad), std::nullopt) << bad;
}

TEST(TextTest, TrimDropsBlanksAtBothEndsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {" \t\r\n", ""},  {"key", "key"}, {"  key = v  ", "key = v"},
        {"\tv\r\n", "v"}, {"a  b", "a  b"},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(engine::trim(text), trimmed) << '"' << text << '"';
}

TEST(TextTest, NumbersAreReadOnlyFromAWholeText) {
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    const IntCase ints[] = {
        {"2323", true, 2323}, {"-7", true, -7},         {"0", true, 0},   {"", false, 0},
        {" 1", false, 0},     {"1 ", false, 0},         {"+1", false, 0}, {"12a", false, 0},
        {"0x10", false, 0},   {"2147483648", false, 0},
    };
    for (const IntCase& c : ints) {
        // 99 is no row's value, so a refused text that still wrote its 0 or a partial 12 would
        // show.
        int value = 99;
        EXPECT_EQ(engine::parseNumber(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 99) << c.text << ": untouched unless read";
    }
    double seconds = 0;
    EXPECT_TRUE(engine::parseNumber("2.5", &seconds));
    EXPECT_DOUBLE_EQ(seconds, 2.5);
    EXPECT_TRUE(engine::parseNumber("1e3", &seconds));
    EXPECT_DOUBLE_EQ(seconds, 1000);
    EXPECT_FALSE(engine::parseNumber("2.5s", &seconds));
    float scale = 0;
    EXPECT_TRUE(engine::parseNumber("inf", &scale));
    EXPECT_TRUE(std::isinf(scale)) << "callers that need a finite value check it";
    unsigned long long seed = 0;
    // Wrapped round, -1 would become the very maximum that the next line accepts, so the sign has
    // to be refused.
    EXPECT_FALSE(engine::parseNumber("-1", &seed));
    EXPECT_TRUE(engine::parseNumber("18446744073709551615", &seed));
}
