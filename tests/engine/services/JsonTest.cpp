/*
 * Pins down how engine::Json parses text and what its accessors give back when a value is absent
 * or has another type. Text that is not valid JSON yields no document at all. Once a document
 * exists, lookups hand out further Json values and fall back to null or the caller's default
 * instead of failing, so calls can be chained without checks between them.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <string>

using engine::Json;

namespace {

Json parsed(std::string_view text) {
    std::optional<Json> json = Json::parse(text);
    // A bad literal fails the test but does not stop it: the caller goes on with a null Json.
    EXPECT_TRUE(json.has_value()) << text;
    return json.value_or(Json());
}

TEST(JsonTest, SyntaxErrorsGiveNothing) {
    // Single quotes, trailing commas, comments and invalid UTF-8 are refused as well as cut-off
    // text.
    const char* bad[] = {"",         "   ",          "{",           "[1,]",
                         "{\"a\":}", "nul",          "{\"a\":1} x", "{'a':1}",
                         "[1 2]",    "\"\xff\xfe\"", "{\"a\":1,}",  "// c\n{}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Json::parse(text).has_value());
    }
    EXPECT_TRUE(Json::parse(" \n{\"a\":1}\n ").has_value());
}

TEST(JsonTest, StringsAreTextOnlyWhenTheValueIsAString) {
    Json reply =
        parsed(R"({"code":"1","gold":450,"name":"小猪","none":null,"flag":true,"list":["a"]})");
    EXPECT_EQ(reply.getString("code"), "1");
    EXPECT_EQ(reply.getString("name"), "小猪");
    for (const char* key : {"gold", "none", "flag", "list", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reply.getString(key, "dflt"), "dflt");
    }
    EXPECT_EQ(parsed("\"a\\u0000b\"").asString(), std::string("a\0b", 3));
}

TEST(JsonTest, IntegersOnlyFromIntegralNumbers) {
    struct Case {
        const char* text;
        long long expected;
    };
    // -1 marks the fallback, as no valid case expects it. 18446744073709551615 is above the long
    // long maximum and 7.5 has a fraction, so both fall back, while 1e3 is integral and gives
    // 1000.
    const Case cases[] = {
        {"7", 7},
        {"-3", -3},
        {"7.0", 7},
        {"1e3", 1000},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", -9223372036854775807LL - 1},
        {"7.5", -1},
        {"18446744073709551615", -1},
        {"1e300", -1},
        {"\"12\"", -1},
        {"true", -1},
        {"null", -1},
        {"[1]", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsed(c.text).asInt(-1), c.expected);
    }
    EXPECT_EQ(parsed(R"({"n":25})").getInt("n"), 25);
    EXPECT_EQ(parsed(R"({"n":25})").getInt("m", 4), 4);
}

TEST(JsonTest, NavigationNeverFailsLoudly) {
    Json doc = parsed(R"({"rows":[{"id":"1"},{"id":"2"}],"n":1})");
    Json rows = doc.get("rows");
    ASSERT_TRUE(rows.isArray());
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(1).getString("id"), "2");
    EXPECT_TRUE(rows.at(2).isNull());
    EXPECT_TRUE(doc.at(0).isNull()) << "index into an object";
    EXPECT_TRUE(rows.get("id").isNull()) << "member of an array";
    EXPECT_TRUE(doc.get("n").get("x").isNull());
    EXPECT_EQ(doc.get("n").size(), 0u);
    EXPECT_TRUE(doc.has("rows"));
    EXPECT_FALSE(doc.has("id"));
    EXPECT_FALSE(rows.has("id"));
    Json nothing;
    EXPECT_TRUE(nothing.isNull());
    EXPECT_EQ(nothing.size(), 0u);
    EXPECT_EQ(nothing.getString("a", "d"), "d");
    EXPECT_EQ(nothing.dump(), "null");
}

TEST(JsonTest, KeysComeInTheOrderOfTheText) {
    Json doc = parsed(R"({"zeta":1,"alpha":2,"mid":3})");
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_TRUE(parsed("[1]").keys().empty());
}

TEST(JsonTest, AViewKeepsItsDocumentAlive) {
    Json element;
    {
        std::optional<Json> doc = Json::parse(R"({"a":[{"b":"kept"}]})");
        ASSERT_TRUE(doc);
        // The element is taken from inside the document, and doc itself is gone at the end of this
        // block.
        element = doc->get("a").at(0);
    }
    EXPECT_EQ(element.getString("b"), "kept");
    EXPECT_EQ(element.dump(), R"({"b":"kept"})");
}

TEST(JsonTest, DeeplyNestedInputDoesNotCrash) {
    // 100000 levels could overflow the stack of a parser that recurses once per level. The size
    // below is 1 because the outermost array holds a single nested array.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::optional<Json> doc = Json::parse(deep);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->size(), 1u);
}

}  // namespace
