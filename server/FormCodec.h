#pragma once
// Decoding of application/x-www-form-urlencoded text, as found in request bodies and in
// the query part of a URL: pairs joined by "&", "name=value", "+" standing for a space and
// "%XX" for any byte. Stateless; called by the HTTP layer on a worker thread.
//
// Stricter than a lenient form parser on purpose: a broken escape ("%4", "%zz"), a name
// given twice or a NUL byte makes the whole text malformed, so a value can never be
// smuggled past the one the sender meant ("acc=1...&name=x&acc=2...").

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hoofserver {

using FormFields = std::map<std::string, std::string, std::less<>>;

struct FormResult {
    bool ok = false;
    FormFields fields;
    std::string error;  // why it is malformed (for the log; never holds a value)
};

class FormCodec {
public:
    // Percent-decodes one component ("+" becomes a space). Empty optional when malformed.
    static std::optional<std::string> decodeComponent(std::string_view text);

    // Splits and decodes a whole form text. Empty pieces ("a=1&&b=2", a trailing "&") are
    // skipped; a piece without "=" is a name with an empty value.
    static FormResult parse(std::string_view text);

    // Percent-encodes every byte except the RFC 3986 unreserved characters (tests and
    // tools build requests the way the game does).
    static std::string encodeComponent(std::string_view text);

    // A non-negative count written in decimal digits only, at most 15 of them (so sums and
    // products of counts stay in range); `out` is left alone when the text is no count.
    static bool parseCount(std::string_view text, std::int64_t* out);
};

}  // namespace hoofserver
