// The enciphered values the game reads back from the device and the hexadecimal readers
// under them. Input: TEXT_A, TEXT_B and N, separated by 0x1E. Hex text that is read is
// written back the same (upper case); a refusal names the right fault; a value
// enciphered from any text deciphers to it (up to 16 bytes and its first zero byte);
// the arithmetic on enciphered values never fails on damaged ones.

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "FuzzSupport.h"
#include "persistence/CBm53AES.h"
#include "persistence/DataHide.h"

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char holding a byte above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Asks the cipher class's own digit lookup, where a negative value means not a digit. Empty text
// passes, so checkHex expects kHexOk and no bytes for it.
bool allHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return CBm53AES::ascillToValue(c) >= 0; });
}

void checkHex(std::string_view text) {
    std::vector<unsigned char> bytes;
    const int result = CBm53AES::hexToUChar(text, bytes);
    // Length is tested before digits, so "1G3" must be reported as odd length even though it also
    // holds a bad digit.
    if (text.size() % 2 != 0) {
        FUZZ_CHECK(result == CBm53AES::kHexOddLength);
    } else if (!allHexDigits(text)) {
        FUZZ_CHECK(result == CBm53AES::kHexBadDigit);
        // Pairs read before the fault may remain, but never a full set: "12G4" may leave at most
        // one byte of its two.
        FUZZ_CHECK(bytes.size() < text.size() / 2);
    } else {
        FUZZ_CHECK(result == CBm53AES::kHexOk);
        FUZZ_CHECK(CBm53AES::ucharToHex(bytes.data(), bytes.size()) == upper(text));
    }
    std::string asText;
    FUZZ_CHECK(CBm53AES::hexToStr(text, asText) == result);
    if (result == CBm53AES::kHexOk) FUZZ_CHECK(CBm53AES::strToHex(asText) == upper(text));
}

void checkBlocks(std::string_view text) {
    const unsigned char key[CBm53AES::kBlockSize] = {'f', 'u', 'z', 'z', 'k', 'e', 'y', '0',
                                                     '1', '2', '3', '4', '5', '6', '7', '8'};
    CBm53AES aes(key);
    std::string block;
    if (aes.InvCipher(text, block)) {
        FUZZ_CHECK(block.size() == static_cast<std::size_t>(CBm53AES::kBlockSize));
    } else {
        FUZZ_CHECK(block.empty());
    }
    std::string plain;
    // Here the input is taken as cipher text. What it deciphers to is enciphered again and only
    // the length is compared: whole blocks, at two hex digits a byte.
    if (aes.InvCipherStr(text, plain)) {
        std::string hex;
        aes.CipherStr(plain, hex);
        FUZZ_CHECK(hex.size() % (2 * CBm53AES::kBlockSize) == 0);
    } else {
        FUZZ_CHECK(plain.empty());
    }
    std::string hex;
    aes.CipherStr(text, hex);
    // InvCipherStr has to run first, as it fills plain for the comparison. Unlike the values in
    // checkValues, the text must come back whole, at any length and with its zero bytes.
    FUZZ_CHECK(aes.InvCipherStr(hex, plain) && plain == text);
}

void checkValues(const std::string& a, const std::string& b, int n) {
    const DataHide* hide = DataHide::getInstance();
    const std::string plain = hide->getDataAsPlaintext(a);
    FUZZ_CHECK(plain.size() <= static_cast<std::size_t>(CBm53AES::kBlockSize));
    FUZZ_CHECK(plain.find('\0') == std::string::npos);

    std::string expected = a.substr(0, CBm53AES::kBlockSize);
    // find gives npos when there is no zero byte, so min keeps the size. "ab", a zero byte and
    // "cd" shrink to 2; twenty plain letters stay at the 16 already cut.
    expected.resize(std::min(expected.size(), expected.find('\0')));
    const std::string cipher = hide->setDataAsCiphertext(a);
    FUZZ_CHECK(a.empty() ? cipher.empty() : cipher.size() == 32);
    FUZZ_CHECK(hide->getDataAsPlaintext(cipher) == expected);

    // Runs one step past kModulo, so an operation code beyond it is tried too.
    for (int operation = DataHide::kAdd; operation <= DataHide::kModulo + 1; ++operation) {
        const std::string result = hide->CiphertextArithmetic(a, b, operation);
        FUZZ_CHECK(result.empty() || result.size() == 32);
        if (a.empty() || b.empty()) FUZZ_CHECK(result.empty());
    }
    for (const std::string& result :
         {hide->CiphertextAddition(a, n), hide->CiphertextSubtraction(a, n),
          hide->CiphertextMultiplication(a, n), hide->CiphertextDivision(a, n),
          hide->CiphertextModulo(a, n), hide->switchCiphertext(a)}) {
        // An operation may also hand back its input unchanged, whatever its length.
        FUZZ_CHECK(result.empty() || result.size() == 32 || result == a);
        if (a.empty()) FUZZ_CHECK(result.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzsupport::silenceLog(), true);
    (void)quiet;
    const std::string_view text = fuzzsupport::asText(data, size);
    const std::vector<std::string> parts = fuzzsupport::pieces(text, 3);
    checkHex(text);
    checkBlocks(text);
    // strtol gives 0 when no number leads the text, so an empty N tries division and modulo by
    // zero. Indexing up to 2 relies on pieces returning at least three parts.
    checkValues(parts[0], parts[1], static_cast<int>(std::strtol(parts[2].c_str(), nullptr, 10)));
    return 0;
}
