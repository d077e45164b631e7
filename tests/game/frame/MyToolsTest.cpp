// The text and number helpers every screen leans on: the phone-number and digit checks,
// replacing in text, random strings from the seeded generator, and StringFormat's cut.

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/Random.h"
#include "frame/MyTools.h"
#include "frame/UiTools.h"

// Both functions read each row, which shows the phone check as the narrower one: digits only, 11
// characters, the first a '1'. "1381234 678" has the right length but fails both checks because of
// its space. Empty text fails both as well, so a caller needs no separate test for an unfilled
// field.
TEST(MyToolsTest, PhoneNumberAndDigitChecks) {
    struct Case {
        const char* text;
        bool digits;
        bool phone;
    } cases[] = {
        {"13812345678", true, true},   {"19999999999", true, true},
        {"23812345678", true, false},   // 11 digits, not starting with 1
        {"1381234567", true, false},    // 10 digits
        {"138123456789", true, false},  // 12 digits
        {"1381234567a", false, false},  // a letter in 11 characters
        {"1381234 678", false, false}, {"", false, false},
        {"007", true, false},          {"-12", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MyTools::isPureDigital(c.text), c.digits) << '"' << c.text << '"';
        EXPECT_EQ(MyTools::isTephonenumber(c.text), c.phone) << '"' << c.text << '"';
    }
}

// A count of 0 replaces every occurrence, and a positive n only the n-th, counted from 1. In
// "aaaa" the matches of "aa" start at 0 and 2, not at 1, so n = 2 keeps the first pair and gives
// "aab"; counting with overlap would give "aba".
TEST(MyToolsTest, StrReplaceEveryOrOnlyTheNthOccurrence) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        int n;
        const char* expected;
    } cases[] = {
        {"a-b-c", "-", "+", 2, "a-b+c"},
        {"a-b-c", "-", "+", 0, "a+b+c"},
        {"a-b-c", "-", "+", 1, "a+b-c"},
        {"a-b-c", "-", "+", 3, "a-b-c"},  // no third occurrence
        {"a-b-c", "", "+", 0, "a-b-c"},   // nothing to look for
        {"aaaa", "aa", "b", 0, "bb"},     // occurrences counted without overlap
        {"aaaa", "aa", "b", 2, "aab"},
        {"%d_%d.png", "%d", "", 1, "_%d.png"},
        {"猪猪-猪猪", "猪猪", "pig", 2, "猪猪-pig"},
        {"", "-", "+", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MyTools::StrReplace(c.text, c.from, c.to, c.n), c.expected)
            << c.text << " " << c.from << "->" << c.to << " n=" << c.n;
    }
}

TEST(MyToolsTest, DecimalTextAndRectangleEdges) {
    EXPECT_EQ(MyTools::IntToStr(-42), "-42");
    // INT_MIN has no positive counterpart in an int, so a conversion that negated first would
    // overflow here.
    EXPECT_EQ(MyTools::IntToStr(INT_MIN), "-2147483648");
    EXPECT_EQ(MyTools::LLIntToStr(LLONG_MAX), "9223372036854775807");
    // The arguments are the point, then the rectangle's corner and size: this one spans 10 to 15
    // across and 20 to 25 up, edges included.
    EXPECT_TRUE(MyTools::isPointInRect(10, 20, 10, 20, 5, 5));  // bottom-left corner
    EXPECT_TRUE(MyTools::isPointInRect(15, 25, 10, 20, 5, 5));  // top-right corner
    // These points miss an edge by 0.01. Coordinates cut to whole numbers would turn 15.01 into 15
    // and count it as inside.
    EXPECT_FALSE(MyTools::isPointInRect(15.01f, 25, 10, 20, 5, 5));
    EXPECT_FALSE(MyTools::isPointInRect(12, 19.99f, 10, 20, 5, 5));
}

TEST(MyToolsTest, RandomStringsAndPicksFollowTheSeededGenerator) {
    engine::Random::seed(1234, true);
    std::string first = MyTools::createRandomString(200);
    // The generator is unlocked between the two seedings, so that the second starts the same
    // sequence again, and once more when the test is done with it.
    engine::Random::unlock();
    engine::Random::seed(1234, true);
    std::string second = MyTools::createRandomString(200);
    ASSERT_EQ(first.size(), 200u);
    EXPECT_EQ(first, second);
    bool upper = false, lower = false, digit = false;
    for (char c : first) {
        // The cast matters because the character functions are undefined for negative values,
        // which a plain char can hold.
        ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << int(c);
        upper |= std::isupper(static_cast<unsigned char>(c)) != 0;
        lower |= std::islower(static_cast<unsigned char>(c)) != 0;
        digit |= std::isdigit(static_cast<unsigned char>(c)) != 0;
    }
    EXPECT_TRUE(upper && lower && digit) << first;
    EXPECT_EQ(MyTools::createRandomString(0), "");

    // An empty list yields -1, so a caller whose list may hold -1 cannot tell the two apart.
    EXPECT_EQ(MyTools::getRandNumFromVector({}), -1);
    // The set drops repeats, so equality shows both that each value turns up within 200 picks and
    // that nothing else does.
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(MyTools::getRandNumFromVector({3, 5, 8}));
    EXPECT_EQ(seen, (std::set<int>{3, 5, 8}));
    engine::Random::unlock();
}

TEST(UiToolsTest, StringFormatFillsPatternsAndCutsWhatDoesNotFit) {
    EXPECT_EQ(UiTools::StringFormat("Person/%d/NormalRun%d.png", 3, 1), "Person/3/NormalRun1.png");
    EXPECT_EQ(UiTools::StringFormat("今天第一次登陆，奖励你%s金币", "50"),
              "今天第一次登陆，奖励你50金币");
    EXPECT_EQ(UiTools::StringFormat("%s", ""), "");

    // One byte of the buffer goes to the terminating zero. A text of exactly this length must
    // still come back whole.
    const std::size_t limit = UiTools::kFormatBufferSize - 1;
    std::string exact(limit, 'x');
    EXPECT_EQ(UiTools::StringFormat("%s", exact.c_str()), exact);

    std::string longer(limit + 500, 'y');
    // The marker sits on the last byte that fits, so a cut one byte too early would end in 'y'.
    longer[limit - 1] = 'E';
    std::string cut = UiTools::StringFormat("%s", longer.c_str());
    ASSERT_EQ(cut.size(), limit);
    EXPECT_EQ(cut.back(), 'E');
    EXPECT_EQ(cut, longer.substr(0, limit));
}
