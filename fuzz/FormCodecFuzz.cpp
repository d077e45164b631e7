// The server's form decoder on any text: a form it accepts has named fields free of NUL
// bytes that the game's own encoding carries back unchanged; a form it refuses says why;
// a decoded component encodes and decodes back to itself.

#include "FormCodec.h"
#include "FuzzSupport.h"

using hoofserver::FormCodec;
using hoofserver::FormResult;

namespace {

void checkForm(std::string_view text) {
    const FormResult form = FormCodec::parse(text);
    if (!form.ok) {
        FUZZ_CHECK(!form.error.empty());
        return;
    }
    FUZZ_CHECK(form.error.empty());
    std::string again;
    for (const auto& [name, value] : form.fields) {
        FUZZ_CHECK(!name.empty());
        FUZZ_CHECK(name.find('\0') == std::string::npos);
        FUZZ_CHECK(value.find('\0') == std::string::npos);
        if (!again.empty()) again += '&';
        again += FormCodec::encodeComponent(name) + "=" + FormCodec::encodeComponent(value);
    }
    const FormResult back = FormCodec::parse(again);
    FUZZ_CHECK(back.ok);
    FUZZ_CHECK(back.fields == form.fields);
}

void checkComponent(std::string_view text) {
    const auto decoded = FormCodec::decodeComponent(text);
    if (!decoded) return;
    FUZZ_CHECK(decoded->size() <= text.size());
    FUZZ_CHECK(decoded->find('\0') == std::string::npos);
    FUZZ_CHECK(FormCodec::decodeComponent(FormCodec::encodeComponent(*decoded)) == decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzsupport::asText(data, size);
    checkForm(text);
    checkComponent(text);
    return 0;
}
