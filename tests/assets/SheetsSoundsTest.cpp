// Sprite sheets parse and hold their frames inside their textures; every sound decodes and
// is neither empty nor silent.

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "AssetCatalog.h"

namespace assets_check {
namespace {

// Returning a set means a plist listed twice in the manifest is checked once, and the loops below
// run in path order.
std::set<std::string> sheetsOfManifest() {
    std::set<std::string> sheets;
    for (const auto& l : Catalog::get().manifest())
        if (l.kind == "plist") sheets.insert(l.path);
    return sheets;
}

TEST(AssetSheets, EverySheetParsesAndItsFramesLieInsideItsTexture) {
    const auto sheets = sheetsOfManifest();
    // Without this count an empty manifest would pass, since the loops below would have nothing to
    // check.
    ASSERT_EQ(sheets.size(), 4u);
    for (const auto& plist : sheets) {
        SCOPED_TRACE(plist);
        const Sheet& sheet = Catalog::get().sheet(plist);
        // Drops the six characters of ".plist", so "a/b.plist" becomes "a/b.png"; the picture must
        // lie beside its sheet under the same stem.
        const std::string png = plist.substr(0, plist.size() - 6) + ".png";
        EXPECT_EQ(sheet.format, 2);
        EXPECT_EQ(sheet.textureFileName, fs::path(png).filename().string());
        auto texture = Catalog::get().size(png);
        // The size is dereferenced from here on, so a missing picture ends the whole test, leaving
        // later sheets unchecked.
        ASSERT_TRUE(texture) << png;
        EXPECT_EQ(sheet.size.w, texture->w);
        EXPECT_EQ(sheet.size.h, texture->h);
        // Copied into a vector so that frames can be reached by index and the inner loop compares
        // each pair once.
        std::vector<std::pair<std::string, Frame>> frames(sheet.frames.begin(), sheet.frames.end());
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto& [name, f] = frames[i];
            EXPECT_FALSE(f.rotated) << name;
            EXPECT_EQ(f.offset, "{0,0}") << name;
            // Compared as text without spaces: an untrimmed 40 by 30 frame must read "{40,30}"
            // here and "{{0,0},{40,30}}" below.
            EXPECT_EQ(f.sourceSize, "{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}")
                << name;
            EXPECT_EQ(f.sourceColorRect,
                      "{{0,0},{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}}")
                << name;
            EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.w > 0 && f.h > 0 && f.x + f.w <= texture->w &&
                        f.y + f.h <= texture->h)
                << name << " lies outside the texture";
            for (size_t j = i + 1; j < frames.size(); ++j) {
                const Frame& g = frames[j].second;
                // Edges are exclusive, so touching frames count as apart: one at x 0 with width 10
                // may have a neighbour at x 10.
                bool apart =
                    f.x + f.w <= g.x || g.x + g.w <= f.x || f.y + f.h <= g.y || g.y + g.h <= f.y;
                EXPECT_TRUE(apart) << name << " overlaps " << frames[j].first;
            }
        }
    }
    // Frame names are global in the frame cache: the sheets must not share one.
    std::set<std::string> seen;
    for (const auto& plist : sheets)
        for (const auto& [name, f] : Catalog::get().sheet(plist).frames)
            EXPECT_TRUE(seen.insert(name).second) << name << " is in two sheets";
}

struct Decoded {
    double seconds = 0;
    double peak = 0;
};

// A file that fails to load returns zeros, and a format other than 16-bit little-endian keeps peak
// at 0; either way the caller's loudness check fails.
Decoded decodeWav(const fs::path& file) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    Decoded d;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) return d;
    const int bytes = SDL_AUDIO_BITSIZE(spec.format) / 8;
    // Counts samples per channel: 176400 bytes of 16-bit stereo are 44100 samples, one second at
    // 44100 Hz.
    const size_t samples = len / bytes / spec.channels;
    d.seconds = static_cast<double>(samples) / spec.freq;
    if (spec.format == AUDIO_S16LSB) {
        auto* s = reinterpret_cast<const int16_t*>(buf);
        // Walks the interleaved samples of all channels, so the loudest channel sets the peak;
        // -32768 gives exactly 1.0.
        for (size_t i = 0; i < len / 2; ++i)
            d.peak = std::max(d.peak, std::abs(s[i]) / 32768.0);
    }
    SDL_FreeWAV(buf);
    return d;
}

// Works like decodeWav for failures: if the handle, the open or the format check fails, the zeros
// reach the caller.
Decoded decodeMp3(const fs::path& file) {
    Decoded d;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return d;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(h, file.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        // The format is needed before reading: rate and channels are divisors below, and the loop
        // reads the buffer as 16-bit samples.
        if (mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK &&
            encoding == MPG123_ENC_SIGNED_16) {
            std::vector<unsigned char> buf(1 << 16);
            size_t done = 0, total = 0;
            int err;
            // The last read can report the end and still deliver bytes; testing done as well keeps
            // that tail, and the break below then leaves the loop.
            while ((err = mpg123_read(h, buf.data(), buf.size(), &done)) == MPG123_OK || done > 0) {
                auto* s = reinterpret_cast<const int16_t*>(buf.data());
                for (size_t i = 0; i < done / 2; ++i)
                    d.peak = std::max(d.peak, std::abs(s[i]) / 32768.0);
                total += done / 2;
                if (err != MPG123_OK) break;
            }
            // total counts every channel, hence both divisions: 2646000 samples in stereo at 44100
            // Hz are 30 seconds.
            d.seconds = static_cast<double>(total) / channels / rate;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return d;
}

TEST(AssetSounds, EveryEffectAndPieceOfMusicDecodesAndIsAudible) {
    int wavs = 0, mp3s = 0;
    for (const auto& l : Catalog::get().manifest()) {
        if (l.kind != "wav" && l.kind != "mp3") continue;
        SCOPED_TRACE(l.path);
        Decoded d =
            l.kind == "wav" ? decodeWav(assetsRoot() / l.path) : decodeMp3(assetsRoot() / l.path);
        (l.kind == "wav" ? wavs : mp3s)++;
        // The peak is a fraction of full scale, so one sample beyond about 6553 of 32768 is
        // enough.
        EXPECT_GT(d.peak, 0.2) << "silent or undecodable";
        if (l.kind == "wav") {
            EXPECT_GT(d.seconds, 0.05);
            EXPECT_LT(d.seconds, 2.5);
        } else if (l.path == "Music/success.mp3") {
            EXPECT_GT(d.seconds, 1.0);
            EXPECT_LT(d.seconds, 6.0);
        } else {  // the two looping pieces
            EXPECT_GE(d.seconds, 20.0);
            EXPECT_LE(d.seconds, 41.0);
        }
    }
    // The counts catch sounds dropped from the manifest, which the loop alone would never miss.
    EXPECT_EQ(wavs, 11);
    EXPECT_EQ(mp3s, 3);
}

}  // namespace
}  // namespace assets_check
