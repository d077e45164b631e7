#pragma once
// The JSON text of the server's replies, written directly: an object of string values,
// its keys in byte order, strings escaped as the game's JSON reader expects (quote,
// backslash and control bytes escaped, everything else as UTF-8), and the envelope
// {"code": "1", "results": ...} or {"code": "0", "results": {"message": ...}} around it.
// The output is byte for byte what nlohmann::json's dump() wrote for the same values
// (which the server used before: the game and the tests parse these texts), without
// building a tree of values per reply. Pure; any thread.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace hoofserver::replyjson {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool validUtf8(std::string_view text);

// Appends `text` as a JSON string. A text that is not UTF-8 has each broken sequence
// replaced by U+FFFD.
void appendString(std::string& out, std::string_view text);

using Field = std::pair<std::string_view, std::string_view>;
// Appends {"key": "value", ...}, the keys in byte order whatever order they come in.
void appendObject(std::string& out, std::initializer_list<Field> fields);

// {"code":"1","results":RESULTS}, RESULTS being JSON text already.
std::string success(std::string_view results);
// {"code":"1","results":{...}} of string fields.
std::string success(std::initializer_list<Field> fields);
// {"code":"0","results":{"message":MESSAGE}}.
std::string failure(std::string_view message);

}  // namespace hoofserver::replyjson
