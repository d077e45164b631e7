#pragma once
// Small text helpers shared by the engine, the game and the front ends (free functions,
// no state, any thread): UTF-8 checks, hexadecimal bytes, trimming and whole-text number
// parsing. The one home of each, so that a stored value, a settings file line and a script
// word are read by the same rules.
//
//   int port = 0;
//   if (!engine::parseNumber(engine::trim(" 2323 "), &port)) ...  // port == 2323

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// The length in bytes (1-4) of the well-formed UTF-8 sequence that starts at byte `i`;
// 0 when none starts there (a stray continuation byte, a cut sequence, an overlong form,
// a surrogate or a code point above U+10FFFF).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);
// True when the whole text is well-formed UTF-8 (the empty text is).
bool isValidUtf8(std::string_view text);

// Two lower-case hexadecimal digits per byte.
std::string toHex(std::string_view bytes);
// The bytes that toHex wrote; nothing for an odd length or a character other than 0-9 a-f.
std::optional<std::string> fromHex(std::string_view hex);

// The text without its leading and trailing spaces, tabs, carriage returns and newlines.
std::string trim(std::string_view text);

// std::from_chars / std::to_chars for floating point by the C library, for standard
// libraries that lack them (the web build's). They read and write exactly what the
// standard functions do, so a value parsed or written by either build is the same.
// True (and *out set) when the whole text is one decimal floating-point number: the
// rules of parseNumber below.
bool parseFloating(std::string_view text, float* out);
bool parseFloating(std::string_view text, double* out);
// The shortest text that reads back as the same float (std::to_chars without a format).
std::string shortestText(float value);

// True (and *out set) when the whole text is one number of that type in decimal: no sign
// but '-', no blanks, no trailing characters, within the type's range. Floating-point
// types also read exponents, "inf" and "nan"; callers that need a finite value check it.
template <typename Number>
bool parseNumber(std::string_view text, Number* out) {
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<Number>) {
        return parseFloating(text, out);
    } else
#endif
    {
        const char* end = text.data() + text.size();
        Number value{};
        auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (text.empty() || ec != std::errc() || ptr != end) return false;
        *out = value;
        return true;
    }
}

}  // namespace engine
