#pragma once
// Music and sound effects. Two backends: Sdl (SDL_mixer; when no sound card can be opened
// it retries with SDL's dummy audio driver, and if even that fails it plays nothing but
// keeps working) and Recording (plays nothing; tests and the headless front end read what
// was asked). Every backend records the most recent calls, so recentCalls() always tells
// what the game asked for. One process-wide instance; the front end picks the backend at
// start-up; all calls on the main thread.
//
// Paths are resource paths ("Music/btn.wav"), resolved through FileUtils. A file that
// cannot be loaded is logged once per path and then skipped; it never stops the game.
// Loaded effects and music are cached by path until shutdown() or a backend change.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    static AudioEngine& getInstance();

    enum class Backend { Sdl, Recording };
    // Switches backend, closing the previous one (the music stops). Default: Recording.
    void setBackend(Backend backend);
    Backend backend() const { return m_backend; }

    // Starts music from the beginning, replacing any music that plays. loop: for ever.
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic();
    // Pause keeps the position; resume continues from it. Both are no-ops without music.
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while music was started and is neither stopped, paused nor (for music played
    // once) finished.
    bool isBackgroundMusicPlaying() const;

    void playEffect(const std::string& path);

    // The most recent calls (newest last, at most kMaxRecentCalls), as
    // "playEffect Music/btn.wav", "playBackgroundMusic Music/ui.mp3 loop" (without " loop"
    // when played once), "stopBackgroundMusic", "pauseBackgroundMusic",
    // "resumeBackgroundMusic". Recorded whatever the backend and whether or not the file
    // could be loaded.
    std::vector<std::string> recentCalls() const;
    void clearRecentCalls();
    static constexpr std::size_t kMaxRecentCalls = 64;

    // Closes the backend's device and frees every cached sound (the backend stays chosen
    // and reopens on the next call). The front end calls it before exit.
    void shutdown();

    // Interface each backend implements; defined with the backends.
    class Output;

private:
    AudioEngine();
    ~AudioEngine();
    void record(std::string call);
    Output& output();

    Backend m_backend = Backend::Recording;
    std::unique_ptr<Output> m_output;
    std::deque<std::string> m_recent;
    enum class MusicState { Stopped, Playing, Paused };
    MusicState m_musicState = MusicState::Stopped;
};

}  // namespace engine
