/*
 * Checks the AES class against published vectors, then the DataHide layer that keeps short values
 * as one enciphered block in hex. CBm53AES is tested on raw blocks, on hex conversion and on text
 * of several blocks. DataHide takes its keys from GameConfig only when reloadKeys is called, so
 * each of its tests starts and ends with a reset followed by a reload. An openssl run outside the
 * process confirms the block form, after which the other tests can compare ciphertexts produced by
 * DataHide itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/GameConfig.h"
#include "persistence/CBm53AES.h"
#include "persistence/DataHide.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a bad constant is
// reported and the bytes decoded so far are returned.
std::vector<unsigned char> bytesOf(const std::string& hex) {
    std::vector<unsigned char> bytes;
    EXPECT_EQ(CBm53AES::hexToUChar(hex, bytes), CBm53AES::kHexOk);
    return bytes;
}

// FIPS-197 appendix B (the worked example) and appendix C.1 (AES-128).
TEST(CBm53AESTest, MatchesFips197Vectors) {
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Vector vectors[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841D02DC09FBDC118597196A0B32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69C4E0D86A7B0430D8CDB78070B4C55A"},
    };
    for (const auto& v : vectors) {
        // The key bytes are a temporary that ends with this statement, so the constructor must
        // have finished with them by then.
        CBm53AES aes(bytesOf(v.key).data());
        auto block = bytesOf(v.plain);
        // Works in place: the same 16 bytes hold the ciphertext for the next check and the plain
        // text again after InvCipher.
        aes.Cipher(block.data());
        // The expected ciphertexts are in capitals because ucharToHex writes capitals, while
        // hexToUChar also reads the small letters of the keys.
        EXPECT_EQ(CBm53AES::ucharToHex(block.data(), 16), v.cipher);
        aes.InvCipher(block.data());
        EXPECT_EQ(block, bytesOf(v.plain));
    }
}

TEST(CBm53AESTest, BufferFormsWorkBlockByBlock) {
    CBm53AES aes(bytesOf("000102030405060708090a0b0c0d0e0f").data());
    // Two equal blocks encipher to two equal blocks: no chaining.
    auto data = bytesOf("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    aes.Cipher(data.data(), 32);
    EXPECT_EQ(CBm53AES::ucharToHex(data.data(), 32),
              "69C4E0D86A7B0430D8CDB78070B4C55A69C4E0D86A7B0430D8CDB78070B4C55A");
    aes.InvCipher(data.data(), 17);  // both blocks start below 17
    EXPECT_EQ(data, bytesOf("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"));

    // Length 0: the C text and its terminator, here one block.
    char text[16] = "hoof";
    // Four letters and the terminator make 5 bytes, which are enciphered as a whole block of 16.
    // The array has room for that, and its remaining bytes are zero.
    aes.Cipher(text);
    std::string hex;
    // This form leaves its input alone and writes hex, yet must fill up the block in the same way
    // to give the same digits.
    aes.Cipher(std::string_view("hoof"), hex);
    EXPECT_EQ(CBm53AES::ucharToHex(reinterpret_cast<unsigned char*>(text), 16), hex);
}

TEST(CBm53AESTest, HexConversions) {
    struct Case {
        const char* hex;
        int result;
        // Bytes expected in the output, which may be more than none even when the result is an
        // error.
        std::size_t decoded;
    };
    // An odd length is refused before anything is decoded, so "abc" gives no bytes although "ab"
    // is valid. A bad digit stops the decoding where it stands: "12zz34" keeps the byte 0x12 and
    // never reaches 34.
    const Case cases[] = {
        {"", CBm53AES::kHexOk, 0},           {"0aFf", CBm53AES::kHexOk, 2},
        {"abc", CBm53AES::kHexOddLength, 0}, {"12zz34", CBm53AES::kHexBadDigit, 1},
        {"g0", CBm53AES::kHexBadDigit, 0},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes;
        EXPECT_EQ(CBm53AES::hexToUChar(c.hex, bytes), c.result) << c.hex;
        EXPECT_EQ(bytes.size(), c.decoded) << c.hex;
    }
    std::vector<unsigned char> bytes;
    CBm53AES::hexToUChar("0aFf", bytes);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x0a, 0xff}));
    EXPECT_EQ(CBm53AES::strToHex("Az\x01"), "417A01");
    std::string text;
    EXPECT_EQ(CBm53AES::hexToStr("417a01", text), CBm53AES::kHexOk);
    EXPECT_EQ(text, "Az\x01");
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(CBm53AES::ascillToValue(CBm53AES::valueToHexCh(v)), v);
    EXPECT_EQ(CBm53AES::ascillToValue('f'), 15);
    // G is the first letter past the hex digits; -1 cannot be confused with a digit's value.
    EXPECT_EQ(CBm53AES::ascillToValue('G'), -1);
}

TEST(CBm53AESTest, MultiBlockTextRoundTrips) {
    CBm53AES aes(reinterpret_cast<const unsigned char*>("0123456789abcdef"));
    // The lengths lie on both sides of the 16-byte edge. The last two texts end in the byte values
    // 10 and 2, which must come back as text and not be cut off with the filling.
    const std::string texts[] = {"",
                                 "a",
                                 std::string(15, 'x'),
                                 std::string(16, 'y'),
                                 std::string(17, 'z'),
                                 "ends in a line feed\n",
                                 "\x01\x02"};
    for (const auto& text : texts) {
        std::string hex;
        aes.CipherStr(text, hex);
        // Something is always added, so a full block grows by another: 15 characters give 32
        // digits, but 16 and 17 both give 64.
        EXPECT_EQ(hex.size(), (text.size() / 16 + 1) * 32) << text;
        std::string back;
        EXPECT_TRUE(aes.InvCipherStr(hex, back));
        EXPECT_EQ(back, text);
    }
    std::string out;
    // Three ways to fail: an odd number of digits, 15 bytes that do not fill a block, and a
    // full-length text whose last character is not a hex digit.
    EXPECT_FALSE(aes.InvCipherStr("ABC", out));
    EXPECT_FALSE(aes.InvCipherStr(std::string(30, 'A'), out));
    EXPECT_FALSE(aes.InvCipherStr(std::string(31, 'A') + "x", out));
}

// DataHide is shared by the whole process. The reset must come before the reload, or the keys of
// an earlier test would be loaded again; TearDown does the same for whatever runs next.
class DataHideTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameConfig::getInstance().reset();
        DataHide::getInstance()->reloadKeys();
    }
    void TearDown() override {
        GameConfig::getInstance().reset();
        DataHide::getInstance()->reloadKeys();
    }
    static std::string enc(const std::string& plain) {
        return DataHide::getInstance()->setDataAsCiphertext(plain);
    }
    static std::string dec(const std::string& cipher) {
        return DataHide::getInstance()->getDataAsPlaintext(cipher);
    }
};

// An independent implementation: the openssl command line, AES-128-ECB without padding,
// on the zero-filled block of the value under the game's default key.
std::string opensslBlock(const std::string& value, const std::string& key) {
    std::string block(16, '\0');
    // Overwrites the front of the zero block: "300" leaves 13 zero bytes behind it, and a value of
    // 17 characters loses its last one.
    block.replace(0, value.size() < 16 ? value.size() : 16, value.substr(0, 16));
    char path[] = "/tmp/hoof-cipher-XXXXXX";
    // mkstemp writes the final name into path, which is why path is an array and not a literal.
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE* file = fdopen(fd, "wb");
    fwrite(block.data(), 1, block.size(), file);
    // Flushes the block to disk and closes fd too, both before openssl opens the file.
    fclose(file);
    // The -K option takes the key in hex. od prints the raw result as hex bytes, and -v keeps it
    // from folding repeated lines.
    const std::string command = "openssl enc -aes-128-ecb -nopad -K " + CBm53AES::strToHex(key) +
                                " -in " + path + " | od -An -tx1 -v";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    remove(path);
    std::string hex;
    // Keeps only the hex digits, dropping od's blanks and line feeds, in capitals to match
    // DataHide. If openssl cannot run, the result is empty and the comparison fails.
    for (char ch : output) {
        if (CBm53AES::ascillToValue(ch) >= 0) hex += static_cast<char>(std::toupper(ch));
    }
    return hex;
}

TEST_F(DataHideTest, BlockFormMatchesOpensslUnderDefaultKey) {
    const std::string key = GameConfig::getInstance().cipherKey;
    ASSERT_EQ(key.size(), 16u);
    // The lengths run from 1 to 17 characters, so the block is partly filled, exactly full and
    // overfull; the result is 32 digits each time.
    for (const std::string value :
         {"0", "300", "-1", "123456789012345", "1234567890123456", "12345678901234567"}) {
        const std::string ours = enc(value);
        EXPECT_EQ(ours.size(), 32u);
        EXPECT_EQ(ours, opensslBlock(value, key)) << value;
    }
}

TEST_F(DataHideTest, TextRoundTripsAndBadInput) {
    EXPECT_EQ(enc(""), "");
    EXPECT_EQ(dec(""), "");
    // The same value gives the same ciphertext every time, which lets other tests compare
    // ciphertexts directly.
    EXPECT_EQ(enc("450"), enc("450"));
    EXPECT_NE(enc("450"), enc("451"));
    EXPECT_EQ(dec(enc("123456789012345")), "123456789012345");
    EXPECT_EQ(dec(enc("1234567890123456")), "1234567890123456");
    EXPECT_EQ(dec(enc("12345678901234567")), "1234567890123456");

    const std::string hex = enc("77");
    std::string lower = hex;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(ch));
    EXPECT_EQ(dec(lower), "77");
    EXPECT_EQ(dec(hex + "AB"), "77");  // only the first block counts
    // Digits past the first block are ignored only if the total is even: 34 digits were accepted
    // above, while 33 are refused like 31. Thirty digits are even but too few for a block.
    for (const std::string& bad : {hex.substr(0, 31), hex.substr(0, 30), hex + "A",
                                   "G" + hex.substr(1), std::string("not hex at all")}) {
        EXPECT_EQ(dec(bad), "") << bad;
    }
}

TEST_F(DataHideTest, ArithmeticOnEncipheredValues) {
    DataHide* hide = DataHide::getInstance();
    struct Case {
        const char* value;
        int op;
        int n;
        const char* expected;
    };
    // Division rounds toward zero as in C++: -15 / 7 is -2, which leaves -1 as the remainder. In
    // the last case the difference is -1000002147483646, 17 characters with its sign, so the final
    // 6 is lost.
    const Case cases[] = {
        {"-3", DataHide::kAdd, 5, "2"},
        {"0", DataHide::kSubtract, 1, "-1"},
        {"-15", DataHide::kModulo, 7, "-1"},
        {"-15", DataHide::kDivide, 7, "-2"},
        {"12", DataHide::kMultiply, -3, "-36"},
        {"abc", DataHide::kAdd, 4, "4"},     // non-numbers count as 0
        {"  42x", DataHide::kAdd, 1, "43"},  // atoll: blanks, then digits up to the first other
        // 64-bit wrap-around; results longer than 16 characters keep their first 16.
        {"9999999999999999", DataHide::kMultiply, 2147483647, "4016358802210095"},
        {"-999999999999999", DataHide::kSubtract, 2147483647, "-100000214748364"},
    };
    for (const auto& c : cases) {
        std::string got;
        switch (c.op) {
            case DataHide::kAdd:
                got = hide->CiphertextAddition(enc(c.value), c.n);
                break;
            case DataHide::kSubtract:
                got = hide->CiphertextSubtraction(enc(c.value), c.n);
                break;
            case DataHide::kMultiply:
                got = hide->CiphertextMultiplication(enc(c.value), c.n);
                break;
            case DataHide::kDivide:
                got = hide->CiphertextDivision(enc(c.value), c.n);
                break;
            case DataHide::kModulo:
                got = hide->CiphertextModulo(enc(c.value), c.n);
                break;
        }
        EXPECT_EQ(dec(got), c.expected) << c.value << " op " << c.op << " " << c.n;
        // The ciphertext itself must match too, so a result is stored exactly as if its text had
        // been enciphered directly.
        EXPECT_EQ(got, enc(c.expected));
        // The two-value form agrees with the integer form.
        EXPECT_EQ(hide->CiphertextArithmetic(enc(c.value), enc(std::to_string(c.n)), c.op), got);
    }
    // An unknown operation yields an enciphered 0, whereas an empty operand below yields an empty
    // string.
    EXPECT_EQ(hide->CiphertextArithmetic(enc("5"), enc("6"), 9), enc("0"));
    EXPECT_EQ(hide->CiphertextArithmetic("", enc("6"), 0), "");
    EXPECT_EQ(hide->CiphertextArithmetic(enc("5"), "", 0), "");
    EXPECT_EQ(hide->CiphertextAddition("", 5), "");
    // A zero divisor cannot crash the game: nothing comes out.
    EXPECT_EQ(hide->CiphertextDivision(enc("5"), 0), "");
    EXPECT_EQ(hide->CiphertextModulo(enc("5"), 0), "");
    EXPECT_EQ(hide->CiphertextArithmetic(enc("5"), enc("0"), DataHide::kModulo), "");
    EXPECT_EQ(
        dec(hide->CiphertextArithmetic(enc("-9223372036854775808"), enc("-1"), DataHide::kModulo)),
        "0");
}

TEST_F(DataHideTest, SwitchCiphertextMovesValuesToTheNewKey) {
    DataHide* hide = DataHide::getInstance();
    const std::string underDefault = enc("1234");
    EXPECT_EQ(hide->switchCiphertext(underDefault), underDefault);  // no old key
    EXPECT_EQ(hide->switchCiphertext(""), "");

    GameConfig& config = GameConfig::getInstance();
    std::string error;
    // The current key has to be saved as the old one first, because the next line overwrites it.
    ASSERT_TRUE(config.set("cipherOldKey", config.cipherKey, &error)) << error;
    ASSERT_TRUE(config.set("cipherKey", "Another key 16ch", &error)) << error;
    hide->reloadKeys();
    // The value is read with the old key and enciphered again with the new one, so the digits
    // change but the number stays.
    const std::string moved = hide->switchCiphertext(underDefault);
    EXPECT_NE(moved, underDefault);
    EXPECT_EQ(dec(moved), "1234");
    // Without the switch, the stored text no longer reads as 1234 under the new key.
    EXPECT_NE(dec(underDefault), "1234");
}

}  // namespace
