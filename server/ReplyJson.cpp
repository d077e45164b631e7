/*
 * Writes reply texts straight into a string, without a tree of JSON values. The envelope builders
 * at the end put fixed text around their content; the object builder sorts its fields and passes
 * each key and value to appendString. That one checks the whole text as UTF-8 first, then either
 * escapes it byte by byte or leaves a broken text to nlohmann::json. The functions keep no state
 * between calls, and the appending ones leave what is already in `out` untouched.
 */
#include "ReplyJson.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace hoofserver::replyjson {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0 when it is broken.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    // The cast matters where char is signed: a byte such as 0xe4 would otherwise compare as a
    // negative number and pass for ASCII. The index is not checked here, so byte(1) and beyond may
    // only be read after the length test below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char b = byte(0);
    if (b < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;  // the range of the second byte
    // 0xc0 and 0xc1 are left out because they could only start a two-byte form of an ASCII
    // character.
    if (b >= 0xc2 && b <= 0xdf) {
        length = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
        length = 3;
        // E0 9F BF would spell U+07FF, which fits in two bytes, so after E0 the second byte starts
        // at A0. ED A0 80 would spell the surrogate U+D800, so after ED it ends at 9F.
        if (b == 0xe0) low = 0xa0;   // no overlong forms
        if (b == 0xed) high = 0x9f;  // no surrogates
    } else if (b >= 0xf0 && b <= 0xf4) {
        length = 4;
        // F0 8F BF BF would spell U+FFFF, which fits in three bytes, and F4 90 80 80 would spell
        // U+110000, one past the last code point.
        if (b == 0xf0) low = 0x90;   // no overlong forms
        if (b == 0xf4) high = 0x8f;  // at most U+10FFFF
    } else {
        // A continuation byte with no lead byte before it (0x80 to 0xbf) ends up here too, as do
        // 0xc0, 0xc1 and 0xf5 upwards.
        return 0;
    }
    // The size test has to come first: for a text that ends after E4, i + 3 is past the end and
    // byte(1) is never read.
    if (i + length > text.size() || byte(1) < low || byte(1) > high) return 0;
    // Only the second byte has a narrowed range; the third and fourth just need the top bits 10,
    // that is 0x80 to 0xbf.
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80) return 0;
    }
    return length;
}

void appendEscaped(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    // Unsigned again, so that the bytes of a multi-byte character count as 0x20 or more and pass
    // through unchanged instead of being taken for control bytes.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20) {
        out += c;
        return;
    }
    out += "\\u00";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

}  // namespace

// An empty text is valid. Each step moves on by at least one byte, since a length of 0 returns at
// once, so the loop ends.
bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void appendString(std::string& out, std::string_view text) {
    // The check runs over the whole text before anything is appended, so `out` never holds half a
    // string from one path and half from the other. The replace handler is needed because dump()
    // throws on broken UTF-8 by default.
    if (!validUtf8(text)) {
        // Rare (stored texts are checked when they come in): the library's own
        // replacement of broken sequences.
        out += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // The library's text already has its quotes, so it must not reach the code below.
        return;
    }
    out += '"';
    for (const char c : text)
        appendEscaped(out, c);
    out += '"';
}

void appendObject(std::string& out, std::initializer_list<Field> fields) {
    constexpr std::size_t kMaxFields = 16;
    // Sorts pointers to the caller's fields, which stay alive for the whole call, so no field is
    // copied and nothing is allocated for the order. At most kMaxFields pointers are stored.
    std::array<const Field*, kMaxFields> order{};
    std::size_t count = 0;
    for (const Field& field : fields) {
        if (count < kMaxFields) order[count++] = &field;
    }
    // The sort stops at `count` because the remaining entries are null and the comparison
    // dereferences them. string_view compares bytes as unsigned, so "Z" comes before "a" and
    // non-ASCII keys come after all ASCII ones.
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
              [](const Field* a, const Field* b) { return a->first < b->first; });
    out += '{';
    for (std::size_t i = 0; i < count; ++i) {
        // The comma goes before each field but the first, so an empty list gives {}.
        if (i > 0) out += ',';
        appendString(out, order[i]->first);
        out += ':';
        appendString(out, order[i]->second);
    }
    out += '}';
}

// `results` is pasted in without a check or escaping, so it must be one complete JSON value; a
// plain text has to go through appendString first.
std::string success(std::string_view results) {
    std::string out = R"({"code":"1","results":)";
    out += results;
    out += '}';
    return out;
}

// Fields name = x and id = 7 give {"code":"1","results":{"id":"7","name":"x"}}: sorted, and with
// the number as a quoted string.
std::string success(std::initializer_list<Field> fields) {
    std::string out = R"({"code":"1","results":)";
    appendObject(out, fields);
    out += '}';
    return out;
}

// Unlike ready-made results, the message is plain text and is escaped here, so it may contain
// quotes or line breaks.
std::string failure(std::string_view message) {
    std::string out = R"({"code":"0","results":{"message":)";
    appendString(out, message);
    // Closes the results object and then the envelope.
    out += "}}";
    return out;
}

}  // namespace hoofserver::replyjson
