/*
 * Enciphers and deciphers 16-byte blocks in place and builds hexadecimal text forms on top of
 * that. The constructor derives eleven round keys; the other methods only read the object, so a
 * result depends on the key and the arguments alone. A block is loaded by columns into a 4x4
 * state, taken through the rounds and written back, and the inverse undoes the steps from the last
 * round key to the first. The single-block text form fills with zeros, while the CipherStr pair
 * pads so that the exact length can be recovered.
 */
#include "persistence/CBm53AES.h"

#include <cstring>

namespace {

// FIPS-197 figure 7 and figure 14.
constexpr unsigned char kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// Undoes kSbox entry by entry: kSbox[0x00] is 0x63 and kInvSbox[0x63] is 0x00. A change to one
// table without the other breaks deciphering.
constexpr unsigned char kInvSbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d};

// Each entry is xtime of the one before: 0x80 doubles past eight bits and reduces to 0x1b, which
// doubles to 0x36. Ten entries serve the ten round keys derived after the first.
constexpr unsigned char kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

// Multiplication by x in GF(2^8), reduced by the AES polynomial (0x1b).
inline unsigned char xtime(unsigned char a) {
    // The cast drops the bit shifted out and the XOR makes up for it: 0x80 becomes 0x100, then
    // 0x00 ^ 0x1b = 0x1b. Below 0x80 it is a plain doubling.
    return static_cast<unsigned char>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

}  // namespace

// The tables must be copied before the key is expanded, because KeyExpansion already substitutes
// through m_sbox.
CBm53AES::CBm53AES(const unsigned char* key) {
    std::memcpy(m_sbox, kSbox, sizeof m_sbox);
    std::memcpy(m_invSbox, kInvSbox, sizeof m_invSbox);
    KeyExpansion(key);
}

CBm53AES::~CBm53AES() = default;

void CBm53AES::KeyExpansion(const unsigned char* key) {
    // Words are columns: word i is m_roundKey[i / 4][*][i % 4].
    unsigned char w[44][4];
    // The first four words are the key itself, so round key 0 equals the key bytes.
    for (int i = 0; i < 4; ++i) {
        for (int r = 0; r < 4; ++r)
            w[i][r] = key[4 * i + r];
    }
    for (int i = 4; i < 44; ++i) {
        unsigned char t[4] = {w[i - 1][0], w[i - 1][1], w[i - 1][2], w[i - 1][3]};
        // The first word of each round key is rotated by one byte, substituted and mixed with a
        // round constant; i = 4 uses kRcon[0] and i = 40 uses kRcon[9]. The old t[0] is saved
        // because it is overwritten before t[3] needs it.
        if (i % 4 == 0) {
            const unsigned char first = t[0];
            t[0] = static_cast<unsigned char>(m_sbox[t[1]] ^ kRcon[i / 4 - 1]);
            t[1] = m_sbox[t[2]];
            t[2] = m_sbox[t[3]];
            t[3] = m_sbox[first];
        }
        for (int r = 0; r < 4; ++r)
            w[i][r] = static_cast<unsigned char>(w[i - 4][r] ^ t[r]);
    }
    // Turns the word list into the [row][column] layout of the state, so that AddRoundKey can XOR
    // matching indexes. Word 5 becomes column 1 of round key 1.
    for (int i = 0; i < 44; ++i) {
        for (int r = 0; r < 4; ++r)
            m_roundKey[i / 4][r][i % 4] = w[i][r];
    }
}

unsigned char CBm53AES::FFmul(unsigned char a, unsigned char b) {
    unsigned char product = 0;
    // Shift-and-add multiplication with XOR as the addition: a doubles once per bit of b and is
    // added where the bit is set. For b = 0x0e the result is 2a ^ 4a ^ 8a. The loop ends after at
    // most eight passes, and b = 0 gives 0.
    while (b) {
        if (b & 1) product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

void CBm53AES::SubBytes(State state) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            state[r][c] = m_sbox[state[r][c]];
    }
}

void CBm53AES::InvSubBytes(State state) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            state[r][c] = m_invSbox[state[r][c]];
    }
}

void CBm53AES::ShiftRows(State state) {
    // Row 0 stays and row r turns left by r places, so row 1 goes from b0 b1 b2 b3 to b1 b2 b3 b0.
    // The temporary row keeps the old bytes readable until the whole row is built.
    for (int r = 1; r < 4; ++r) {
        unsigned char row[4];
        for (int c = 0; c < 4; ++c)
            row[c] = state[r][(c + r) % 4];
        std::memcpy(state[r], row, 4);
    }
}

void CBm53AES::InvShiftRows(State state) {
    // Turns row r right by r places by swapping the source and target indexes of ShiftRows.
    for (int r = 1; r < 4; ++r) {
        unsigned char row[4];
        for (int c = 0; c < 4; ++c)
            row[(c + r) % 4] = state[r][c];
        std::memcpy(state[r], row, 4);
    }
}

void CBm53AES::MixColumns(State state) {
    for (int c = 0; c < 4; ++c) {
        // The old column is copied first because each new byte depends on all four old ones. For
        // db 13 53 45, all is de and a0 ^ a1 is c8, whose xtime is 8b, so the first byte becomes
        // db ^ de ^ 8b = 8e.
        const unsigned char a0 = state[0][c], a1 = state[1][c], a2 = state[2][c], a3 = state[3][c];
        const unsigned char all = static_cast<unsigned char>(a0 ^ a1 ^ a2 ^ a3);
        // 2a ^ 3b ^ c ^ d == a ^ all ^ 2(a ^ b), and so on round the column.
        state[0][c] = static_cast<unsigned char>(a0 ^ all ^ xtime(a0 ^ a1));
        state[1][c] = static_cast<unsigned char>(a1 ^ all ^ xtime(a1 ^ a2));
        state[2][c] = static_cast<unsigned char>(a2 ^ all ^ xtime(a2 ^ a3));
        state[3][c] = static_cast<unsigned char>(a3 ^ all ^ xtime(a3 ^ a0));
    }
}

void CBm53AES::InvMixColumns(State state) {
    for (int c = 0; c < 4; ++c) {
        const unsigned char a[4] = {state[0][c], state[1][c], state[2][c], state[3][c]};
        // Each row uses the same four factors, moved round by one place, which is why the indexes
        // wrap modulo 4. This matrix is the inverse of the one in MixColumns: 8e 4d a1 bc goes
        // back to db 13 53 45.
        for (int r = 0; r < 4; ++r) {
            state[r][c] = static_cast<unsigned char>(
                FFmul(0x0e, a[r]) ^ FFmul(0x0b, a[(r + 1) % 4]) ^ FFmul(0x0d, a[(r + 2) % 4]) ^
                FFmul(0x09, a[(r + 3) % 4]));
        }
    }
}

// XOR undoes itself, so both directions share this step and differ only in the order of the round
// numbers.
void CBm53AES::AddRoundKey(State state, int round) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            state[r][c] ^= m_roundKey[round][r][c];
    }
}

// Bytes fill the state column by column, so byte 5 lands in row 1, column 1. The load and the
// store must use the same mapping.
unsigned char* CBm53AES::Cipher(unsigned char* block) {
    State state;
    for (int i = 0; i < 16; ++i)
        state[i % 4][i / 4] = block[i];
    AddRoundKey(state, 0);
    for (int round = 1; round <= 10; ++round) {
        SubBytes(state);
        ShiftRows(state);
        // The standard leaves the column mixing out of the last round; InvCipher relies on this by
        // starting without InvMixColumns.
        if (round != 10) MixColumns(state);
        AddRoundKey(state, round);
    }
    for (int i = 0; i < 16; ++i)
        block[i] = state[i % 4][i / 4];
    return block;
}

unsigned char* CBm53AES::InvCipher(unsigned char* block) {
    State state;
    for (int i = 0; i < 16; ++i)
        state[i % 4][i / 4] = block[i];
    AddRoundKey(state, 10);
    // After round key 10 is removed, each pass undoes the shift and substitution of round + 1 and
    // then removes the key of this round. The mixing is undone after the key because enciphering
    // mixed before adding it. Round 0 had no mixing, so it is skipped there.
    for (int round = 9; round >= 0; --round) {
        InvShiftRows(state);
        InvSubBytes(state);
        AddRoundKey(state, round);
        if (round != 0) InvMixColumns(state);
    }
    for (int i = 0; i < 16; ++i)
        block[i] = state[i % 4][i / 4];
    return block;
}

void* CBm53AES::Cipher(void* data, int length) {
    auto* bytes = static_cast<unsigned char*>(data);
    // The terminator counts, so "abc" gives length 4 and one block, while a text of 16 characters
    // gives 17 and two blocks, needing a 32-byte buffer.
    if (length == 0) length = static_cast<int>(std::strlen(static_cast<char*>(data))) + 1;
    // The last block is processed whole even if length ends inside it: length 20 covers offsets 0
    // and 16, which is 32 bytes.
    for (int offset = 0; offset < length; offset += kBlockSize)
        Cipher(bytes + offset);
    return data;
}

void* CBm53AES::InvCipher(void* data, int length) {
    auto* bytes = static_cast<unsigned char*>(data);
    // Length 0 has no special meaning here and leaves the buffer untouched, since enciphered bytes
    // may contain zeros and cannot be measured by a terminator.
    for (int offset = 0; offset < length; offset += kBlockSize)
        InvCipher(bytes + offset);
    return data;
}

void CBm53AES::Cipher(std::string_view text, std::string& hexOut) {
    // The zero initialiser supplies the fill after a short text: "0" becomes one byte 0x30 and
    // fifteen zeros. Empty text still produces 32 digits.
    unsigned char block[kBlockSize] = {};
    std::memcpy(block, text.data(), text.size() < 16 ? text.size() : 16);
    Cipher(block);
    hexOut = ucharToHex(block, kBlockSize);
}

bool CBm53AES::InvCipher(std::string_view hex, std::string& textOut) {
    textOut.clear();
    // Digits beyond the first 32 affect only the parity test; their values are not looked at.
    if (hex.size() % 2 != 0 || hex.size() < 2 * kBlockSize) return false;
    unsigned char block[kBlockSize];
    for (int i = 0; i < kBlockSize; ++i) {
        const int high = ascillToValue(hex[2 * i]);
        const int low = ascillToValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        block[i] = static_cast<unsigned char>(high * 16 + low);
    }
    InvCipher(block);
    textOut.assign(reinterpret_cast<const char*>(block), kBlockSize);
    return true;
}

void CBm53AES::CipherStr(std::string_view text, std::string& hexOut) {
    // A length of 5 gets 11 bytes of padding, and a length of 16 gets a whole extra block. There
    // is thus at least one padding byte to tell InvCipherStr how much to remove.
    const std::size_t pad = kBlockSize - text.size() % kBlockSize;
    std::vector<unsigned char> bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), pad, static_cast<unsigned char>(pad));
    // Padding makes the size at least 16, so this call cannot trigger the terminated-text meaning
    // of length 0.
    Cipher(bytes.data(), static_cast<int>(bytes.size()));
    hexOut = ucharToHex(bytes.data(), bytes.size());
}

bool CBm53AES::InvCipherStr(std::string_view hex, std::string& textOut) {
    textOut.clear();
    std::vector<unsigned char> bytes;
    // The empty check also protects the read of the last byte below.
    if (hexToUChar(hex, bytes) != kHexOk || bytes.empty() || bytes.size() % kBlockSize != 0) {
        return false;
    }
    InvCipher(bytes.data(), static_cast<int>(bytes.size()));
    // Well-formed padding (p bytes of value p) comes off exactly, so a text ending in a
    // control byte survives the round trip. Anything else loses its trailing bytes of value
    // 1..16, at most 16, which is all a damaged block can be trusted for.
    const unsigned char last = bytes.back();
    bool wellFormed = last >= 1 && last <= kBlockSize;
    // A last byte of 3 needs the final three bytes to be 3. The index stays inside the buffer
    // because last is at most 16 and there is at least one whole block.
    for (std::size_t i = 0; wellFormed && i < last; ++i) {
        wellFormed = bytes[bytes.size() - 1 - i] == last;
    }
    if (wellFormed) {
        bytes.resize(bytes.size() - last);
    } else {
        // A tail of 7a 05 02 is not well formed, so 02 and 05 are dropped and 7a stops the loop.
        // If the last byte is 0 or above 16, nothing is removed.
        for (int removed = 0; removed < kBlockSize && !bytes.empty() && bytes.back() >= 1 &&
                              bytes.back() <= kBlockSize;
             ++removed) {
            bytes.pop_back();
        }
    }
    textOut.assign(bytes.begin(), bytes.end());
    return true;
}

std::string CBm53AES::ucharToHex(const unsigned char* data, std::size_t size) {
    std::string hex(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // The high half comes first, so 0x3a is written as "3A"; hexToUChar depends on that order.
        hex[2 * i] = valueToHexCh(data[i] >> 4);
        hex[2 * i + 1] = valueToHexCh(data[i] & 0x0f);
    }
    return hex;
}

int CBm53AES::hexToUChar(std::string_view hex, std::vector<unsigned char>& bytes) {
    bytes.clear();
    // Testing for odd length first guarantees that hex[i + 1] exists throughout the loop.
    if (hex.size() % 2 != 0) return kHexOddLength;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = ascillToValue(hex[i]);
        const int low = ascillToValue(hex[i + 1]);
        if (high < 0 || low < 0) return kHexBadDigit;
        // "3A" gives 3 * 16 + 10 = 58.
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return kHexOk;
}

std::string CBm53AES::strToHex(std::string_view text) {
    // The size comes from the view, so zero bytes inside the text are converted too.
    return ucharToHex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

int CBm53AES::hexToStr(std::string_view hex, std::string& text) {
    std::vector<unsigned char> bytes;
    const int result = hexToUChar(hex, bytes);
    // The text is filled even on an error and then holds the bytes decoded before the bad digit,
    // so callers need the result code.
    text.assign(bytes.begin(), bytes.end());
    return result;
}

char CBm53AES::valueToHexCh(int value) {
    // For 11 this gives 'A' + 1, which is 'B'. The range is not checked; ucharToHex passes only
    // half bytes.
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

int CBm53AES::ascillToValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
