#pragma once
// Text that reaches the server's log from outside (a path, an address, a header) with every
// control byte written as \xHH, so that no client can move the cursor, colour or clear the
// terminal of whoever reads the log, nor start a line of its own. Pure; any thread.

#include <string>
#include <string_view>

namespace hoofserver {

inline std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f && c != '\\') {
            out += ch;
            continue;
        }
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

}  // namespace hoofserver
