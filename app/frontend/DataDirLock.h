#pragma once
// One game per data directory. Two games on one directory would both write the settings
// store, the device id and the guest save, and mix them; so a start takes an exclusive
// lock (flock) on the directory's "game.lock" for as long as it runs, and a second start
// on the same directory is refused while the first one lives. The kernel lets go of the
// lock when its holder ends in any way (kill -9 too), so the next start takes it over
// without a stale file to remove. The file holds the holder's process id, for the
// message. Owned by the front end for the length of a run; main thread.

#include <string>

namespace frontend {

class DataDirLock {
public:
    enum class Outcome {
        Taken,     // this game holds the directory
        Held,      // another live game holds it: refuse the start
        Unlocked,  // no lock can be had here (a file system without locks, a read-only
                   // directory): the game runs as it did before, with a warning
    };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock of `dir` (which exists) without waiting. *message says why when
    // the outcome is not Taken.
    Outcome acquire(const std::string& dir, std::string* message);
    // Lets go of the lock (also done by the destructor).
    void release();

    static constexpr const char* kFileName = "game.lock";

private:
    int m_fd = -1;
};

}  // namespace frontend
