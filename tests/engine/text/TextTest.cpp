// The shared text helpers: which byte sequences are UTF-8, hexadecimal bytes both ways,
// trimming, and numbers read only when the whole text is one.

#include "engine/Text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using namespace std::string_literals;

// Each row runs on its own and a failure prints its label, so a new byte sequence needs only a
// row. The invalid rows cover separate reasons for refusal: a missing lead byte, a missing tail,
// an overlong form, a surrogate, a value past the last code point.
TEST(TextTest, Utf8IsCheckedSequenceBySequence) {
    struct Case {
        std::string text;
        bool valid;
        const char* what;
    };
    // The NUL row needs the s suffix: built from a plain literal, the string would end at the NUL
    // and repeat the empty case.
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
    // The second argument is a byte offset. The text is 61 E7 A1 AE, so offset 0 holds a one-byte
    // sequence and offset 1 a three-byte one. A cut sequence gives 0, so a loop that advances by
    // the result must stop there or it never ends.
    EXPECT_EQ(engine::utf8SequenceLength("a确", 0), 1u);
    EXPECT_EQ(engine::utf8SequenceLength("a确", 1), 3u);
    EXPECT_EQ(engine::utf8SequenceLength("\xE7\xA1", 0), 0u);
}

TEST(TextTest, HexCarriesEveryByteBothWays) {
    // The s suffix keeps the leading NUL. The bytes take in both ends of the range and the step
    // from 7f to 80, where a signed char turns negative.
    const std::string bytes = "\x00\x01\x7f\x80\xfe\xff ok"s;
    EXPECT_EQ(engine::toHex(bytes), "00017f80feff206f6b");
    EXPECT_EQ(engine::fromHex(engine::toHex(bytes)), bytes);
    EXPECT_EQ(engine::toHex(""), "");
    EXPECT_EQ(engine::fromHex(""), std::string());
    // Refused in turn: odd lengths, a letter past f, capitals, a sign and a blank. Only the
    // lower-case form that toHex writes is read back. Refusal is nullopt, which keeps it apart
    // from the empty string that empty input gives.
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
    // 2147483648 is one more than a 32-bit int holds, so overflow is a refusal and not a clamped
    // or wrapped value.
    const IntCase ints[] = {
        {"2323", true, 2323}, {"-7", true, -7},         {"0", true, 0},   {"", false, 0},
        {" 1", false, 0},     {"1 ", false, 0},         {"+1", false, 0}, {"12a", false, 0},
        {"0x10", false, 0},   {"2147483648", false, 0},
    };
    for (const IntCase& c : ints) {
        // No row expects 99, so finding it afterwards proves that a refused text wrote nothing.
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
    // A minus sign is refused for an unsigned target instead of wrapping round; the accepted text
    // is 2^64 - 1, the largest 64-bit value.
    unsigned long long seed = 0;
    EXPECT_FALSE(engine::parseNumber("-1", &seed));
    EXPECT_TRUE(engine::parseNumber("18446744073709551615", &seed));
}

// The C-library path for floating point (the web build's, whose standard library lacks
// floating from_chars / to_chars) reads and writes exactly what the standard functions do.
#if defined(__cpp_lib_to_chars)
namespace {
template <typename Number>
bool standardParse(std::string_view text, Number* out) {
    const char* end = text.data() + text.size();
    Number value{};
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars succeeds on a leading number and stops at the first character it cannot use: "1 "
    // yields 1 with ptr at the blank. Comparing ptr with end turns that into a refusal.
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    *out = value;
    return true;
}

template <typename Number>
void expectSameParse(const std::string& text) {
    // Bit for bit: -0 and 0 differ.
    using Bits = std::conditional_t<sizeof(Number) == 8, std::uint64_t, std::uint32_t>;
    Number standard = -7, portable = -7;
    const bool standardOk = standardParse(text, &standard);
    const bool portableOk = engine::parseFloating(text, &portable);
    EXPECT_EQ(portableOk, standardOk) << '"' << text << '"';
    if (standardOk && portableOk) {
        // NaN is checked by kind only, because its sign and payload bits may differ between the
        // two parsers.
        if (std::isnan(standard))
            EXPECT_TRUE(std::isnan(portable)) << text;
        else
            EXPECT_EQ(std::bit_cast<Bits>(standard), std::bit_cast<Bits>(portable))
                << '"' << text << "\" " << standard << " vs " << portable;
    }
}
}  // namespace

TEST(TextTest, PortableFloatingParseMatchesFromChars) {
    const char* cases[] = {
        "0",           "-0",     "1",      "-1.5",     "3.25",      ".5",     "5.",
        "1e3",         "1E-3",   "1e+2",   "2.5e-1",   "123456789", "0.1",    "1e",
        "1e+",         "e5",     "-",      ".",        "",          " 1",     "1 ",
        "+1",          "0x10",   "-0x1p3", "0X1",      "inf",       "-inf",   "infinity",
        "INF",         "nan",    "-nan",   "nan(abc)", "nan(",      "1e400",  "-1e400",
        "1e-400",      "4e-320", "1e-40",  "1e-46",    "3.4e38",    "3.5e38", "3600",
        "0.016666668", "1,5",    "１",     "00012",    "1..2",      "--1"};
    // Both widths matter: 3.5e38 overflows a float but fits a double, and 1e-46 is too small only
    // for a float.
    for (const char* text : cases) {
        expectSameParse<float>(text);
        expectSameParse<double>(text);
    }
}

TEST(TextTest, PortableShortestTextMatchesToChars) {
    std::vector<float> values = {0.0f,     -0.0f,    1.0f,          -1.0f,          0.1f,
                                 253.125f, 100000.f, 123456.f,      1234567.f,      1e10f,
                                 1e-4f,    0.001f,   1e-45f,        3.4028235e38f,  1.17549435e-38f,
                                 0.3f,     2.5e-5f,  std::nanf(""), -std::nanf(""), INFINITY,
                                 -INFINITY};
    // Every power of two (where the gaps to the neighbours differ) and a seeded sweep.
    for (int e = -149; e <= 127; ++e)
        values.push_back(std::ldexp(1.0f, e));
    // The fixed seed gives the same values on every run. Unsigned arithmetic wraps modulo 2^32,
    // and copying the raw bits into a float reaches subnormals, infinities and NaNs as well as
    // ordinary numbers.
    std::uint32_t state = 12345;
    for (int i = 0; i < 50000; ++i) {
        state = state * 1664525u + 1013904223u;
        float value;
        std::memcpy(&value, &state, sizeof value);
        values.push_back(value);
    }
    int mismatches = 0;
    for (float value : values) {
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value);
        // to_chars writes no terminating NUL, so the string is bounded by the returned pointer.
        const std::string standard(text, result.ptr);
        const std::string portable = engine::shortestText(value);
        // Every mismatch is counted, but only the first ten are printed, so a broken writer does
        // not flood the log with thousands of lines. The final check still fails on the full
        // count.
        if (portable != standard && ++mismatches <= 10)
            ADD_FAILURE() << standard << " written as " << portable;
    }
    EXPECT_EQ(mismatches, 0);
}
#endif
