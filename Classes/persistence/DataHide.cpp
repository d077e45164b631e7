/*
 * Turns short texts into one enciphered block of hexadecimal digits and back, and calculates on
 * such values by deciphering, computing in 64 bits and enciphering again. The arithmetic methods
 * meet in applyAndEncipher, so wrapping and zero divisors are handled in one place. Everything
 * uses the current key except switchCiphertext, which reads with the old one. The keys are the
 * only shared state and change only in reloadKeys. Empty text passes through as "no value".
 */
#include "persistence/DataHide.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/Log.h"
#include "frame/GameConfig.h"
#include "frame/MyTools.h"
#include "persistence/CBm53AES.h"

namespace {

// The AES key bytes are the key text's bytes as they stand; a text shorter than 16 bytes
// (only possible when set directly, GameConfig refuses it) is zero-filled.
void keyBytes(const std::string& key, unsigned char out[CBm53AES::kBlockSize]) {
    std::memset(out, 0, CBm53AES::kBlockSize);
    // Key bytes after the sixteenth have no effect.
    std::memcpy(out, key.data(), key.size() < 16 ? key.size() : 16);
}

long long readLikeAtoll(const std::string& text) {
    // Reading stops at the first character that does not fit: "12ab" gives 12 and "ab" gives 0.
    // Numbers beyond 64 bits are held at the nearest limit.
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Two's-complement wrap-around without signed overflow.
long long wrap(std::uint64_t bits) {
    return static_cast<long long>(bits);
}

}  // namespace

DataHide* DataHide::getInstance() {
    // Owned by the process: never deleted, so that a detached worker thread can still use
    // it while static objects are being destroyed at exit.
    static DataHide* const instance = new DataHide();
    return instance;
}

DataHide::DataHide() {
    reloadKeys();
}

void DataHide::reloadKeys() {
    const GameConfig& config = GameConfig::getInstance();
    // The keys are copied, so later changes in the configuration have no effect until this runs
    // again.
    m_key = config.cipherKey;
    m_oldKey = config.cipherOldKey;
}

std::string DataHide::encipherWith(const std::string& key, const std::string& plain) const {
    // Without this test an absent value would become 32 digits and look like a stored one.
    if (plain.empty()) return "";
    unsigned char bytes[CBm53AES::kBlockSize];
    keyBytes(key, bytes);
    CBm53AES aes(bytes);
    std::string hex;
    aes.Cipher(std::string_view(plain), hex);
    return hex;
}

std::string DataHide::decipherWith(const std::string& key, const std::string& cipher) const {
    if (cipher.empty()) return "";
    unsigned char bytes[CBm53AES::kBlockSize];
    keyBytes(key, bytes);
    CBm53AES aes(bytes);
    std::string block;
    if (!aes.InvCipher(std::string_view(cipher), block)) return "";
    // Removes the zero fill: "100" comes back as three characters. A text that filled all 16 bytes
    // has no zero and stays whole.
    const std::size_t end = block.find('\0');
    if (end != std::string::npos) block.resize(end);
    return block;
}

std::string DataHide::setDataAsCiphertext(const std::string& plain) const {
    return encipherWith(m_key, plain);
}

std::string DataHide::getDataAsPlaintext(const std::string& cipher) const {
    return decipherWith(m_key, cipher);
}

std::string DataHide::applyAndEncipher(long long value, long long n, int operation) const {
    // Unsigned arithmetic wraps by definition where signed overflow would be undefined. For 3 - 5
    // the bits are 2^64 - 2, which read as signed are -2.
    const auto a = static_cast<std::uint64_t>(value);
    const auto b = static_cast<std::uint64_t>(n);
    long long result = 0;
    switch (operation) {
        case kAdd:
            result = wrap(a + b);
            break;
        case kSubtract:
            result = wrap(a - b);
            break;
        case kMultiply:
            result = wrap(a * b);
            break;
        case kDivide:
        case kModulo:
            // Tested before either operator runs, since integer division by zero is undefined for
            // both.
            if (n == 0) {
                engine::log("DataHide: division by zero refused, nothing to store");
                return "";
            }
            // The one quotient that does not fit: it wraps like the other operations.
            if (value == std::numeric_limits<long long>::min() && n == -1) {
                // Neither operator may run on this pair, not even %, because the quotient does not
                // fit. The quotient stays the minimum and the remainder is 0.
                result = operation == kDivide ? value : 0;
            } else {
                // For -7 and 2 this gives -3 and -1.
                result = operation == kDivide ? value / n : value % n;
            }
            break;
        default:
            result = 0;
            break;
    }
    return setDataAsCiphertext(MyTools::LLIntToStr(result));
}

std::string DataHide::applyToCipher(const std::string& cipher, int n, int operation) const {
    if (cipher.empty()) return "";
    return applyAndEncipher(readLikeAtoll(getDataAsPlaintext(cipher)), n, operation);
}

std::string DataHide::CiphertextAddition(const std::string& cipher, int n) const {
    return applyToCipher(cipher, n, kAdd);
}

std::string DataHide::CiphertextSubtraction(const std::string& cipher, int n) const {
    return applyToCipher(cipher, n, kSubtract);
}

std::string DataHide::CiphertextMultiplication(const std::string& cipher, int n) const {
    return applyToCipher(cipher, n, kMultiply);
}

std::string DataHide::CiphertextDivision(const std::string& cipher, int n) const {
    return applyToCipher(cipher, n, kDivide);
}

std::string DataHide::CiphertextModulo(const std::string& cipher, int n) const {
    return applyToCipher(cipher, n, kModulo);
}

std::string DataHide::CiphertextArithmetic(const std::string& a, const std::string& b,
                                           int operation) const {
    // Tested here because an empty text would otherwise read as 0 and yield a result that looks
    // valid.
    if (a.empty() || b.empty()) return "";
    return applyAndEncipher(readLikeAtoll(getDataAsPlaintext(a)),
                            readLikeAtoll(getDataAsPlaintext(b)), operation);
}

std::string DataHide::switchCiphertext(const std::string& cipher) const {
    if (cipher.empty()) return "";
    if (m_oldKey.empty()) return cipher;
    // Text that cannot be decoded deciphers to empty and is passed on as empty, not as an
    // enciphered value.
    return setDataAsCiphertext(decipherWith(m_oldKey, cipher));
}
