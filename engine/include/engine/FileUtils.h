#pragma once
// Where files come from and where they go: the resource root (the game's read-only
// assets, addressed by resource paths such as "Music/btn.wav") and the writable directory
// (the --data-dir: settings store, save files, screenshots). One process-wide instance,
// reached through getInstance(); the front end configures it once at start-up, before the
// first frame. Reads may come from any thread; changing the roots is a main-thread,
// start-up (or test set-up) operation.

#include <optional>
#include <string>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Resource root; the default is $HOOF_ASSETS when set, else the build's asset
    // directory (HOOF_DEFAULT_ASSETS_DIR). Always ends with '/'. An empty name is refused
    // (logged; the old root stays), here and in setWritablePath.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const;

    // Writable directory, created (mkdir -p) when missing; a failure to create it is
    // logged and the path is kept, so later writes fail with their own log line. The
    // default is $XDG_DATA_HOME/hoofcharge, else ~/.local/share/hoofcharge. Ends with '/'.
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath() const;

    // Resource root + name; an absolute name (leading '/') is returned unchanged.
    std::string fullPathForFilename(const std::string& name) const;
    // The same into `path`, whose storage is reused (a lookup that allocates nothing).
    void fullPathForFilename(const std::string& name, std::string& path) const;
    // True when the resource names a regular file that exists.
    bool isFileExist(const std::string& name) const;
    // The whole resource file as bytes; std::nullopt when it is missing or unreadable.
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Whole file by full path (no resource root applied); std::nullopt when missing or
    // unreadable.
    static std::optional<std::string> readFile(const std::string& path);

    // Atomic replace of the file at `path`: the bytes go to a temporary file in the same
    // directory (created with `permissions`, further limited by the umask), which is
    // fsync'ed and renamed over the target, then the directory is fsync'ed. Returns false
    // and logs why on failure; the old file is then left exactly as it was.
    static bool writeFileAtomically(const std::string& path, const std::string& bytes,
                                    unsigned permissions = 0644);

    // Creates a directory and its missing parents; true when it exists afterwards.
    static bool createDirectories(const std::string& dir);

    // Test hook to simulate the process dying part-way through writeFileAtomically. The
    // hook is asked at each stage; when it returns true the write stops right there,
    // leaving behind whatever a crash would (a partial temporary file), and returns false.
    enum class WriteStage { TempOpened, HalfWritten, Synced, BeforeRename };
    using WriteInterruptHook = bool (*)(WriteStage stage);
    static void setWriteInterruptHookForTesting(WriteInterruptHook hook);

    // Back to the defaults described above (for tests).
    void reset();

private:
    FileUtils();
    std::string m_resourceRoot;
    std::string m_writablePath;
};

}  // namespace engine
