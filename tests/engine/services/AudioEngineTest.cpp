/*
 * Runs the audio engine on its recording and its SDL backend and checks the log of recent calls,
 * the music state and the handling of files that cannot be played. The parameterised fixture
 * writes small sound files into a temporary directory, points the resource root at it and selects
 * the backend, so the same expectations hold for both. The engine and the file utilities are
 * singletons, so whatever a test changes in them has to be put back before the next one. A
 * separate SDL test waits in real time for a track to end.
 */
#include "engine/AudioEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <thread>

#include "ServicesTestUtil.h"
#include "engine/FileUtils.h"

using engine::AudioEngine;
using engine::FileUtils;
using servicestest::LogCapture;
using servicestest::TempDir;
using servicestest::writeFile;

namespace engine {
// Names the backend in test output instead of its bytes.
static void PrintTo(AudioEngine::Backend backend, std::ostream* out) {
    *out << (backend == AudioEngine::Backend::Sdl ? "Sdl" : "Recording");
}
}  // namespace engine

namespace {

// A short PCM WAV file (16-bit mono, 22050 Hz) of `samples` samples of a quiet square wave.
std::string makeWav(std::uint32_t samples) {
    // WAV numbers are little-endian, so the lowest byte goes first whatever the byte order of the
    // machine.
    auto put32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto put16 = [](std::string& out, std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    std::string wav = "RIFF";
    // The RIFF size leaves out the first 8 bytes: 36 bytes of remaining header plus 2 bytes a
    // sample. For 2205 samples that is 36 + 4410 = 4446, in a file of 4454 bytes.
    put32(wav, 36 + samples * 2);
    wav += "WAVEfmt ";
    // The format chunk is 16 bytes long: PCM (1), one channel, the sample rate, bytes per second
    // (22050 * 2), bytes per sample frame (2) and bits per sample (16). These must agree with each
    // other and with the data below.
    put32(wav, 16);
    put16(wav, 1);
    put16(wav, 1);
    put32(wav, 22050);
    put32(wav, 22050 * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, samples * 2);
    // The sign flips every 50 samples, so a full wave takes 100 samples, about 220 Hz. 0xfe0c is
    // -500 as a 16-bit two's complement number.
    for (std::uint32_t i = 0; i < samples; ++i)
        put16(wav, (i / 50) % 2 ? 500 : 0xfe0c);
    return wav;
}

// Each TEST_P below runs once for each backend listed in INSTANTIATE_TEST_SUITE_P.
class AudioEngineTest : public ::testing::TestWithParam<AudioEngine::Backend> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() + "Music");
        // At 22050 Hz the effect lasts 0.1 s and the music 1 s.
        writeFile(dir.path() + "Music/btn.wav", makeWav(2205));
        writeFile(dir.path() + "Music/ui.wav", makeWav(22050));
        // The file exists and starts like a WAV, so only an attempt to decode it shows that it is
        // no sound.
        writeFile(dir.path() + "Music/broken.wav", "RIFF not really a sound");
        FileUtils::getInstance().setResourceRoot(dir.path());
        audio.setBackend(GetParam());
        // Comes last, so that a test sees its own calls only.
        audio.clearRecentCalls();
    }
    void TearDown() override {
        // The engine outlives the fixture, so it is stopped and handed back with the recording
        // backend.
        audio.shutdown();
        audio.setBackend(AudioEngine::Backend::Recording);
        FileUtils::getInstance().reset();
    }
    TempDir dir;
    AudioEngine& audio = AudioEngine::getInstance();
};

TEST_P(AudioEngineTest, RecordsEveryCallInOrder) {
    // A looping track is recorded with " loop" at the end; the same track played once is recorded
    // without it.
    audio.playBackgroundMusic("Music/ui.wav", true);
    audio.playEffect("Music/btn.wav");
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic("Music/ui.wav", false);
    EXPECT_EQ(audio.recentCalls(),
              (std::vector<std::string>{"playBackgroundMusic Music/ui.wav loop",
                                        "playEffect Music/btn.wav", "pauseBackgroundMusic",
                                        "resumeBackgroundMusic", "stopBackgroundMusic",
                                        "playBackgroundMusic Music/ui.wav"}));
    audio.clearRecentCalls();
    EXPECT_TRUE(audio.recentCalls().empty());
}

TEST_P(AudioEngineTest, KeepsOnlyTheNewestCalls) {
    LogCapture quiet;  // none of these files exists
    for (int i = 0; i < 100; ++i)
        audio.playEffect("Music/e" + std::to_string(i) + ".wav");
    std::vector<std::string> calls = audio.recentCalls();
    ASSERT_EQ(calls.size(), AudioEngine::kMaxRecentCalls);
    // Of the calls numbered 0 to 99 the oldest 36 have been dropped, which leaves e36 to e99, 64
    // entries.
    EXPECT_EQ(calls.front(), "playEffect Music/e36.wav");
    EXPECT_EQ(calls.back(), "playEffect Music/e99.wav");
}

TEST_P(AudioEngineTest, MusicStateFollowsPlayPauseResumeStop) {
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();  // nothing paused: stays silent
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("Music/ui.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // A pause after the stop must not mark the stopped track as resumable.
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "stopped music is not resumed";
}

TEST_P(AudioEngineTest, UnplayableFilesAreLoggedOnceAndSkipped) {
    const bool decodes = GetParam() == AudioEngine::Backend::Sdl;
    LogCapture log;
    // Three rounds show that a file is reported on its first failure only. They make 9 recorded
    // calls, and the music below is the tenth.
    for (int i = 0; i < 3; ++i) {
        audio.playEffect("Music/missing.wav");
        audio.playEffect("Music/broken.wav");
        audio.playEffect("Music/btn.wav");
    }
    audio.playBackgroundMusic("Music/missing.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(log.countContaining("Music/missing.wav"), 1u);
    EXPECT_EQ(log.countContaining("Music/missing.mp3"), 1u);
    // Only the real backend decodes, so only it can tell that the broken file is broken.
    EXPECT_EQ(log.countContaining("Music/broken.wav"), decodes ? 1u : 0u);
    EXPECT_EQ(log.countContaining("Music/btn.wav"), 0u);
    EXPECT_EQ(audio.recentCalls().size(), 10u) << "calls are recorded even when nothing plays";
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioEngineTest,
                         ::testing::Values(AudioEngine::Backend::Recording,
                                           AudioEngine::Backend::Sdl),
                         [](const auto& info) {
                             // The name becomes part of the test's name, where only letters,
                             // digits and underscores are allowed.
                             return info.param == AudioEngine::Backend::Sdl ? "Sdl" : "Recording";
                         });

TEST(AudioEngineSdlTest, MusicPlayedOnceStopsCountingAsPlayingAtItsEnd) {
    TempDir dir;
    // Half a second, so that it is still playing at the first look below on a busy machine
    // (a 20 ms track once ended before it), and short enough to wait for.
    writeFile(dir.path() + "short.wav", makeWav(11025));
    FileUtils::getInstance().setResourceRoot(dir.path());
    AudioEngine& audio = AudioEngine::getInstance();
    audio.setBackend(AudioEngine::Backend::Sdl);
    audio.playBackgroundMusic("short.wav", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Polls for at most 500 * 10 ms = 5 s, so a track that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 500 && audio.isBackgroundMusicPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // There is no fixture here, so the singletons are put back by hand.
    audio.shutdown();
    audio.setBackend(AudioEngine::Backend::Recording);
    FileUtils::getInstance().reset();
}

}  // namespace
