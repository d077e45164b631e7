/*
 * Checks the MD5 digests against published values and the score signature against the md5sum
 * command. The signature tests build the signing text by hand and hash it outside the process, so
 * neither the field order nor the digest is taken from the code under test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/GameConfig.h"
#include "persistence/MD5.h"
#include "persistence/ScoreSignature.h"

namespace {

struct Vector {
    const char* input;
    const char* hex;
};

// The RFC 1321 appendix A.5 test suite.
constexpr Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890"
     "123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5Test, MatchesRfc1321Suite) {
    for (const auto& v : kRfc1321) {
        EXPECT_EQ(MD5::hexDigest(v.input), v.hex) << "input: \"" << v.input << "\"";
    }
}

TEST(MD5Test, PaddingBoundariesAgreeBetweenDigestAndHex) {
    // Lengths around the 56- and 64-byte padding edges, where a second tail block is needed.
    // Known digests of runs of 'a' of those lengths.
    struct Run {
        std::size_t length;
        const char* hex;
    };
    // Padding adds one marker byte and an 8-byte length: 55 + 1 + 8 is exactly 64, while 56 spills
    // into a second block. At 64 the text fills its block and the padding gets one of its own.
    const Run runs[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const auto& run : runs) {
        const std::string text(run.length, 'a');
        EXPECT_EQ(MD5::hexDigest(text), run.hex) << "length " << run.length;
        const auto raw = MD5::digest(text.data(), text.size());
        // Ties the raw form to the hex form through the first byte; for length 55 the digits "ef"
        // must equal 239.
        EXPECT_EQ(raw[0], std::stoi(std::string(run.hex, 2), nullptr, 16));
    }
    // A null pointer is accepted with length 0 and gives the digest of the empty text, which
    // starts with d4.
    EXPECT_EQ(MD5::digest(nullptr, 0)[0], 0xd4);
}

}  // namespace

namespace {

std::string md5sumOf(const std::string& text) {
    char path[] = "/tmp/hoof-md5-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    std::string output;
    if (FILE* pipe = popen((std::string("md5sum ") + path).c_str(), "r")) {
        char buffer[128];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        // Waits for md5sum to end, so the file can be removed afterwards.
        pclose(pipe);
    }
    unlink(path);
    // md5sum prints 32 digits and then the file name, which is cut off here.
    return output.substr(0, 32);
}

TEST(ScoreSignatureTest, MatchesMd5sumOnTheSigningText) {
    GameConfig::getInstance().reset();
    const std::string constant = GameConfig::getInstance().scoreSigningKey;
    struct Upload {
        const char* id;
        const char* gold;
        const char* score;
        const char* curpoints;
    };
    const Upload uploads[] = {
        {"17", "450", "12000", "6"}, {"0", "300", "0", "1"}, {"", "", "", ""}};
    for (const auto& u : uploads) {
        // The first upload signs "17-450-12000-6-" followed by the constant. Empty fields keep
        // their hyphens, so the last one signs four hyphens and the constant.
        const std::string text =
            std::string(u.id) + "-" + u.gold + "-" + u.score + "-" + u.curpoints + "-" + constant;
        const std::string key = ScoreSignature::appKey(u.id, u.gold, u.score, u.curpoints);
        EXPECT_EQ(key, md5sumOf(text));
        // Leaving out the last argument must mean the same as passing the configured signing key.
        EXPECT_EQ(key, ScoreSignature::appKey(u.id, u.gold, u.score, u.curpoints, constant));
    }
    // The field order matters, and so does the constant.
    EXPECT_NE(ScoreSignature::appKey("17", "450", "12000", "6"),
              ScoreSignature::appKey("17", "12000", "450", "6"));
    EXPECT_NE(ScoreSignature::appKey("17", "450", "12000", "6"),
              ScoreSignature::appKey("17", "450", "12000", "6", "Other123"));
}

}  // namespace
