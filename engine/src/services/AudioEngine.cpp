#include "engine/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <map>
#include <set>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// The ALSA library prints a screen of its own errors to standard error when SDL probes
// a machine without a sound card. Its error handler is process-wide: setting a silent
// one in the same copy of the library that SDL loads (dlopen shares it) leaves the
// reason to SDL_GetError() and our one line. Without ALSA on the machine nothing is done.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void silentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaErrors() {
#ifdef __EMSCRIPTEN__
    return;  // a browser's sound is the page's Web Audio, no ALSA
#endif
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;  // kept open for the process: the handler lives in it
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(silentAlsaHandler);
}

}  // namespace

// What a backend does with the calls AudioEngine passes on. Paths arrive as resource paths;
// each backend resolves them through FileUtils.
class AudioEngine::Output {
public:
    virtual ~Output() = default;
    // True when the music was found and started.
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // False once music played once has come to its end.
    virtual bool musicStillRunning() const = 0;
    virtual void playEffect(const std::string& path) = 0;

protected:
    // Logs a file that cannot be used, the first time only, so a missing sound played
    // every frame does not flood the log.
    void reportOnce(const std::string& path, const char* why) {
        if (m_reported.insert(path).second) {
            log("AudioEngine: cannot play \"%s\": %s", path.c_str(), why);
        }
    }

private:
    std::set<std::string> m_reported;
};

namespace {

// Plays nothing. It still checks that the file exists, so headless runs report missing
// sounds the way the real backend would.
class RecordingOutput final : public AudioEngine::Output {
public:
    bool playMusic(const std::string& path, bool) override { return exists(path); }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool musicStillRunning() const override { return true; }
    void playEffect(const std::string& path) override { exists(path); }

private:
    bool exists(const std::string& path) {
        if (FileUtils::getInstance().isFileExist(path)) return true;
        reportOnce(path, "file not found");
        return false;
    }
};

class SdlOutput final : public AudioEngine::Output {
public:
    SdlOutput() { m_open = open(); }

    ~SdlOutput() override {
        if (!m_open) return;
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (auto& [path, music] : m_music)
            Mix_FreeMusic(music);
        for (auto& [path, chunk] : m_chunks)
            Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool playMusic(const std::string& path, bool loop) override {
        if (!m_open) return false;
        Mix_Music* music = loadMusic(path);
        if (music == nullptr) return false;
        if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
            reportOnce(path, Mix_GetError());
            return false;
        }
        return true;
    }
    void stopMusic() override {
        if (m_open) Mix_HaltMusic();
    }
    void pauseMusic() override {
        if (m_open) Mix_PauseMusic();
    }
    void resumeMusic() override {
        if (m_open) Mix_ResumeMusic();
    }
    bool musicStillRunning() const override { return m_open && Mix_PlayingMusic() != 0; }

    void playEffect(const std::string& path) override {
        if (!m_open) return;
        Mix_Chunk* chunk = loadChunk(path);
        // No free channel simply means this effect is skipped, as on any busy mixer.
        if (chunk != nullptr) Mix_PlayChannel(-1, chunk, 0);
    }

private:
    static bool tryOpenDevice() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }

    bool open() {
        silenceAlsaErrors();
        if (!tryOpenDevice()) {
            // No sound card (a server, a container): the dummy driver consumes the audio
            // so that everything else behaves exactly as with a device. One line says so.
            log("AudioEngine: no audio device (%s); the game plays in silence", SDL_GetError());
            // A hint rather than setenv: other threads may be reading the environment.
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            if (!tryOpenDevice()) {
                logDebug("AudioEngine: the dummy audio driver failed too (%s)", SDL_GetError());
                return false;
            }
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        Mix_AllocateChannels(16);
        return true;
    }

    Mix_Music* loadMusic(const std::string& path) {
        if (auto it = m_music.find(path); it != m_music.end()) return it->second;
        if (m_failed.count(path) != 0) return nullptr;
        if (!FileUtils::getInstance().isFileExist(path)) {
            m_failed.insert(path);
            reportOnce(path, "file not found");
            return nullptr;
        }
        Mix_Music* music = Mix_LoadMUS(FileUtils::getInstance().fullPathForFilename(path).c_str());
        if (music == nullptr) {
            m_failed.insert(path);
            reportOnce(path, Mix_GetError());
            return nullptr;
        }
        m_music.emplace(path, music);
        return music;
    }

    Mix_Chunk* loadChunk(const std::string& path) {
        if (auto it = m_chunks.find(path); it != m_chunks.end()) return it->second;
        if (m_failed.count(path) != 0) return nullptr;
        if (!FileUtils::getInstance().isFileExist(path)) {
            m_failed.insert(path);
            reportOnce(path, "file not found");
            return nullptr;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(FileUtils::getInstance().fullPathForFilename(path).c_str());
        if (chunk == nullptr) {
            m_failed.insert(path);
            reportOnce(path, Mix_GetError());
            return nullptr;
        }
        m_chunks.emplace(path, chunk);
        return chunk;
    }

    bool m_open = false;
    // Owned by this backend; freed in the destructor after the mixer has stopped.
    std::map<std::string, Mix_Music*> m_music;
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::set<std::string> m_failed;
};

}  // namespace

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine() = default;

void AudioEngine::setBackend(Backend backend) {
    if (backend == m_backend) return;
    m_output.reset();
    m_backend = backend;
    m_musicState = MusicState::Stopped;
}

AudioEngine::Output& AudioEngine::output() {
    if (!m_output) {
        if (m_backend == Backend::Sdl) {
            m_output = std::make_unique<SdlOutput>();
        } else {
            m_output = std::make_unique<RecordingOutput>();
        }
    }
    return *m_output;
}

void AudioEngine::record(std::string call) {
    m_recent.push_back(std::move(call));
    while (m_recent.size() > kMaxRecentCalls)
        m_recent.pop_front();
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    record("playBackgroundMusic " + path + (loop ? " loop" : ""));
    m_musicState = output().playMusic(path, loop) ? MusicState::Playing : MusicState::Stopped;
}

void AudioEngine::stopBackgroundMusic() {
    record("stopBackgroundMusic");
    output().stopMusic();
    m_musicState = MusicState::Stopped;
}

void AudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    if (m_musicState != MusicState::Playing) return;
    output().pauseMusic();
    m_musicState = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    if (m_musicState != MusicState::Paused) return;
    output().resumeMusic();
    m_musicState = MusicState::Playing;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    if (m_musicState != MusicState::Playing || !m_output) return false;
    return m_output->musicStillRunning();
}

void AudioEngine::playEffect(const std::string& path) {
    record("playEffect " + path);
    output().playEffect(path);
}

std::vector<std::string> AudioEngine::recentCalls() const {
    return std::vector<std::string>(m_recent.begin(), m_recent.end());
}

void AudioEngine::clearRecentCalls() {
    m_recent.clear();
}

void AudioEngine::shutdown() {
    m_output.reset();
    m_musicState = MusicState::Stopped;
}

}  // namespace engine
