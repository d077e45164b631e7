#pragma once
// The value cipher of every number the game keeps on the device: turns a short text into
// 32 hexadecimal digits under the game's key and back, and does arithmetic on such
// enciphered values so that callers never hold the plain amount. A process-wide singleton
// that is never destroyed (the time keeper's clock thread may use it until the process
// ends). Its two keys come from GameConfig; calls are safe from several threads at once,
// because each one works on its own cipher object and buffers.

#include <string>

class DataHide {
public:
    // Operation codes of CiphertextArithmetic.
    enum Operation { kAdd = 0, kSubtract = 1, kMultiply = 2, kDivide = 3, kModulo = 4 };

    // Created on first use (safely when two threads ask at once) from GameConfig's keys.
    static DataHide* getInstance();

    // Plain text -> 32 uppercase hexadecimal digits; empty stays empty.
    std::string setDataAsCiphertext(const std::string& plain) const;
    // Enciphered text -> plain text (up to the block's first zero byte, at most 16 bytes);
    // empty, odd-length or undecodable text gives empty text.
    std::string getDataAsPlaintext(const std::string& cipher) const;

    // Enciphered value op n, enciphered again. The value reads as a 64-bit integer the way
    // atoll reads it (non-numbers count as 0); +, - and x wrap around in 64 bits; division
    // truncates toward zero and the remainder takes the value's sign. Empty in, empty out;
    // a zero divisor gives empty text (nothing to store) and a log line.
    std::string CiphertextAddition(const std::string& cipher, int n) const;
    std::string CiphertextSubtraction(const std::string& cipher, int n) const;
    std::string CiphertextMultiplication(const std::string& cipher, int n) const;
    std::string CiphertextDivision(const std::string& cipher, int n) const;
    std::string CiphertextModulo(const std::string& cipher, int n) const;
    // a op b for two enciphered values; an unknown code gives the enciphered "0"; either
    // text empty gives empty text.
    std::string CiphertextArithmetic(const std::string& a, const std::string& b,
                                     int operation) const;

    // A value enciphered under the old key, enciphered under the current one. Unchanged
    // while the old key is empty; empty stays empty.
    std::string switchCiphertext(const std::string& cipher) const;

    // Re-reads cipherKey and cipherOldKey from GameConfig (after a config file is loaded,
    // or in tests). Call only while no other thread uses the cipher.
    void reloadKeys();

private:
    DataHide();
    std::string encipherWith(const std::string& key, const std::string& plain) const;
    std::string decipherWith(const std::string& key, const std::string& cipher) const;
    std::string applyAndEncipher(long long value, long long n, int operation) const;
    // The enciphered value op n (the five operations with an integer); empty stays empty.
    std::string applyToCipher(const std::string& cipher, int n, int operation) const;

    std::string m_key;
    std::string m_oldKey;
};
