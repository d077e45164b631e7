#include "engine/Text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

// Returns 0 for a sequence that is not valid. i must be less than text.size(), since the lead byte
// is read unchecked.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    char32_t code;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each byte adds six bits: E4 BD A0 starts as 4, then becomes 0x13D and 0x4F60.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, so it is rejected as overlong.
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, so that a byte from 0x80 up gives a digit index of 8 to 15 and not a negative one.
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 0x0f]);
    }
    return hex;
}

// Upper-case digits and odd lengths are refused; an empty string gives an empty result, not
// nullopt.
std::optional<std::string> fromHex(std::string_view hex) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::string trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return "";
    const std::size_t last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

namespace {

// What strtod reads but from_chars does not: leading blanks, '+', hexadecimal.
bool looksLikeDecimal(std::string_view text) {
    if (text.empty()) return false;
    std::string_view rest = text.front() == '-' ? text.substr(1) : text;
    if (rest.empty()) return false;
    const char first = rest.front();
    if (first != '.' && first != 'i' && first != 'I' && first != 'n' && first != 'N' &&
        (first < '0' || first > '9'))
        return false;
    return !(rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'));
}

template <typename Number>
bool parseFloatingAs(std::string_view text, Number* out, Number (*convert)(const char*, char**)) {
    if (!looksLikeDecimal(text)) return false;
    const std::string copy(text);  // strtod needs the terminating zero
    char* end = nullptr;
    errno = 0;
    const Number value = convert(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    // Out of range as from_chars has it: an overflow, or an underflow all the way to zero
    // (a subnormal result is a value).
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return false;
    *out = value;
    return true;
}

float toFloat(const char* text, char** end) {
    return std::strtof(text, end);
}
double toDouble(const char* text, char** end) {
    return std::strtod(text, end);
}

// A candidate of `digits` significant digits: the integer `mantissa` x 10^`power`.
bool readsBackAs(unsigned long long mantissa, int power, float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%llue%d", mantissa, power);
    return std::strtof(text, nullptr) == value;
}

// Decimal digits (no trailing zeros) and the exponent of the first, of the shortest
// decimal that reads back as `value` (finite, not zero, positive), and of those the
// closest to it, as std::to_chars has it. Beside the correctly rounded candidate of each
// length its neighbours are tried: at a power of two the gap below is half the gap above,
// so the nearest candidate may miss while the next one up reads back.
void shortestDigits(float value, std::string* digits, int* exponent) {
    unsigned long long mantissa = 0;
    int power = 0;
    for (int precision = 1; precision <= 9; ++precision) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        const char* e = std::strchr(text, 'e');
        mantissa = 0;
        for (const char* c = text; c < e; ++c)
            if (*c != '.') mantissa = mantissa * 10 + static_cast<unsigned>(*c - '0');
        power = std::atoi(e + 1) - (precision - 1);
        if (readsBackAs(mantissa, power, value)) break;
        const long double exact = value;
        const long double rounded = mantissa * std::pow(10.0L, power);
        const unsigned long long other = exact > rounded ? mantissa + 1 : mantissa - 1;
        if (readsBackAs(other, power, value)) {
            mantissa = other;
            break;
        }
    }
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++power;
    }
    *digits = std::to_string(mantissa);
    *exponent = power + static_cast<int>(digits->size()) - 1;
}

}  // namespace

bool parseFloating(std::string_view text, float* out) {
    return parseFloatingAs<float>(text, out, toFloat);
}

bool parseFloating(std::string_view text, double* out) {
    return parseFloatingAs<double>(text, out, toDouble);
}

std::string shortestText(float value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    std::string digits;
    int exponent = 0;
    shortestDigits(std::fabs(value), &digits, &exponent);
    const int count = static_cast<int>(digits.size());

    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += power;

    std::string fixed;
    if (exponent < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (count <= exponent + 1) {
        // A whole number is written with all its digits exact, not the shortest padded
        // with zeros (std::to_chars writes 134217728, not 134217730).
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
        fixed = whole;
    } else {
        fixed = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    }
    // The shorter of the two; the plain one when they are as long.
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace engine
