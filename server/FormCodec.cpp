/*
 * Turns form text into a map of decoded fields and back into escaped components. parse cuts the
 * raw text at "&" and "=" first and decodes the parts afterwards, so an escaped "%26" or "%3D"
 * stays data. It stops at the first error with ok false, and fields may then hold the pairs read
 * so far.
 */
#include "FormCodec.h"

namespace hoofserver {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> FormCodec::decodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must exist: "%4" has size 2 and fails as 0 + 2 >= 2, while "%41" has
            // size 3 and passes.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%2B" gives 2 * 16 + 11 = 43, a plus sign, which is not turned into a space.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    // Tested on the decoded text, so a raw NUL and "%00" are both caught.
    if (out.find('\0') != std::string::npos) return std::nullopt;
    return out;
}

FormResult FormCodec::parse(std::string_view text) {
    FormResult result;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. For "a=1&" start equals the size
    // once, giving an empty piece that is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        auto name = decodeComponent(piece.substr(0, eq));
        auto value = decodeComponent(eq == std::string_view::npos ? std::string_view{}
                                                                  : piece.substr(eq + 1));
        if (!name || !value) {
            result.error = "broken percent escape";
            return result;
        }
        if (name->empty()) {
            result.error = "field without a name";
            return result;
        }
        // Names are compared after decoding, so "a=1&%61=2" counts as a repeated name.
        if (!result.fields.emplace(std::move(*name), std::move(*value)).second) {
            result.error = "field given twice";
            return result;
        }
    }
    result.ok = true;
    return result;
}

std::string FormCodec::encodeComponent(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up give table indexes 0 to 15: 0xE6 becomes "%E6".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

bool FormCodec::parseCount(std::string_view text, std::int64_t* out) {
    // Fifteen digits stay below 10^15, so the 64-bit value cannot overflow. Leading zeros count as
    // digits.
    if (text.empty() || text.size() > 15) return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

}  // namespace hoofserver
