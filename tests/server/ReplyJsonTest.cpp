// The replies' JSON text is written directly; the game and the tests parse it, so it must
// stay byte for byte what the JSON library wrote for the same values before: the
// envelopes, keys in byte order, escapes of quotes, backslashes and control bytes, UTF-8
// as it stands, a broken sequence replaced.

#include "ReplyJson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace replyjson = hoofserver::replyjson;
using nlohmann::json;

std::string libraryText(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Whether the library writes `text` without a replacement (it throws on broken UTF-8).
bool libraryTakes(const std::string& text) {
    try {
        (void)json(text).dump();
    } catch (const json::exception&) {
        return false;
    }
    return true;
}

// Texts that cover every escape and every UTF-8 rule the writer applies.
const char* const kTexts[] = {
    "",
    "账号或密码错误",
    "quote \" backslash \\ slash / tab \t newline \n return \r",
    "\b\f\x01\x1f\x7f control bytes",
    "emoji \xF0\x9F\x90\x96 and U+10FFFF \xF4\x8F\xBF\xBF",
    "broken \xC3 then \xE4\xB8 cut",
    "overlong \xC0\xAF, surrogate \xED\xA0\x80, past U+10FFFF \xF4\x90\x80\x80",
    "lone continuation \x80\xBF and \xFF",
    "cut at the end \xE4\xB8",
};

TEST(ReplyJsonTest, EnvelopesMatchTheLibrarysTextByteForByte) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(replyjson::failure(text),
                  libraryText(json{{"code", "0"}, {"results", {{"message", text}}}}));
        // The login reply's fields, given out of order as the service gives them.
        const json fields = {{"id", "7"},        {"name", text}, {"curpoints", "3"},
                             {"gold", "300"},    {"score", "0"}, {"resurrection", "0"},
                             {"givegold", "100"}};
        EXPECT_EQ(replyjson::success({{"id", "7"},
                                      {"name", text},
                                      {"curpoints", "3"},
                                      {"gold", "300"},
                                      {"score", "0"},
                                      {"resurrection", "0"},
                                      {"givegold", "100"}}),
                  libraryText(json{{"code", "1"}, {"results", fields}}));
        std::string rows = "[";
        replyjson::appendObject(rows, {{"username", text}, {"score", "12"}});
        rows += ',';
        replyjson::appendObject(rows, {{"username", "b"}, {"score", "3"}});
        rows += ']';
        const json board = json::array(
            {{{"username", text}, {"score", "12"}}, {{"username", "b"}, {"score", "3"}}});
        EXPECT_EQ(replyjson::success(rows), libraryText(json{{"code", "1"}, {"results", board}}));
        EXPECT_EQ(replyjson::validUtf8(text), libraryTakes(text));
    }
    EXPECT_EQ(replyjson::success("[]"),
              libraryText(json{{"code", "1"}, {"results", json::array()}}));
}

}  // namespace
