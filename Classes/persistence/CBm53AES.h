#pragma once
// AES-128 block cipher (FIPS-197) behind the value cipher of stored numbers: 16-byte key,
// 16-byte blocks, 10 rounds, electronic code book (every block on its own, no chaining).
// A short-lived value: DataHide makes one per call from the current key and drops it, so
// every thread may use its own object at once. The constructor expands the key; the rest
// works on caller buffers in place, plus the hexadecimal text forms stored by the game.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CBm53AES {
public:
    static constexpr int kBlockSize = 16;
    // hexToUChar / hexToStr results.
    static constexpr int kHexOk = 0;
    static constexpr int kHexOddLength = -2;
    static constexpr int kHexBadDigit = -3;

    // `key` points at 16 key bytes.
    explicit CBm53AES(const unsigned char* key);
    virtual ~CBm53AES();

    // One 16-byte block in place; returns `block`.
    unsigned char* Cipher(unsigned char* block);
    unsigned char* InvCipher(unsigned char* block);
    // Every 16-byte block that starts below `length`, in place. The buffer must reach the
    // end of the last such block (length rounded up to 16). For Cipher, length 0 means the
    // zero-terminated text at `data`, its terminator included.
    void* Cipher(void* data, int length = 0);
    void* InvCipher(void* data, int length);

    // Single-block text form: the text's bytes, a zero byte, zero fill to 16 bytes (a text
    // of 16 bytes fills the block; a longer one is cut to 16), enciphered, written as 32
    // uppercase hexadecimal digits.
    void Cipher(std::string_view text, std::string& hexOut);
    // Reverse of the above on the first 32 digits: the block's 16 bytes. False (and empty
    // output) when the text has odd length or does not begin with 32 hexadecimal digits.
    bool InvCipher(std::string_view hex, std::string& textOut);

    // Multi-block text form: padded with p bytes of value p (p = 16 - length % 16, 1..16),
    // every block written as 32 uppercase hexadecimal digits.
    void CipherStr(std::string_view text, std::string& hexOut);
    // Reverse of CipherStr. False (and empty output) for odd length, a bad digit or a length
    // that is not whole blocks.
    bool InvCipherStr(std::string_view hex, std::string& textOut);

    // Hexadecimal conversions. Digits out are uppercase; digits in may be of either case.
    static std::string ucharToHex(const unsigned char* data, std::size_t size);
    // kHexOddLength for odd length; kHexBadDigit at the first character that is not a
    // hexadecimal digit (bytes decoded before it stay in `bytes`); else kHexOk.
    static int hexToUChar(std::string_view hex, std::vector<unsigned char>& bytes);
    static std::string strToHex(std::string_view text);
    static int hexToStr(std::string_view hex, std::string& text);
    // 0..15 to '0'..'9', 'A'..'F'.
    static char valueToHexCh(int value);
    // '0'..'9' to 0..9, 'a'..'f' and 'A'..'F' to 10..15; -1 for any other character.
    static int ascillToValue(char ch);

private:
    using State = unsigned char[4][4];  // [row][column]

    void KeyExpansion(const unsigned char* key);
    static unsigned char FFmul(unsigned char a, unsigned char b);
    void SubBytes(State state) const;
    void InvSubBytes(State state) const;
    static void ShiftRows(State state);
    static void InvShiftRows(State state);
    static void MixColumns(State state);
    static void InvMixColumns(State state);
    void AddRoundKey(State state, int round) const;

    unsigned char m_sbox[256];
    unsigned char m_invSbox[256];
    unsigned char m_roundKey[11][4][4];  // [round][row][column]
};
