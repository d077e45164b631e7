/*
 * Turns resource names into paths, reads whole files and replaces files so that the target holds
 * either its old content or the complete new one. Both kept directories end in a slash, so a name
 * can be appended directly. Lookups by name go through the resource root, while readFile and
 * writeFileAtomically take their path as given. A write fills and syncs a temporary file beside
 * the target, then renames it over the target.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"

#ifndef HOOF_DEFAULT_ASSETS_DIR
#define HOOF_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {

// Null means no hook. interrupted() loads it once, so a change from another thread cannot slip
// between the null check and the call.
std::atomic<FileUtils::WriteInterruptHook> g_interruptHook{nullptr};
std::atomic<unsigned> g_tempCounter{0};

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string envOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string defaultResourceRoot() {
    std::string fromEnv = envOrEmpty("HOOF_ASSETS");
    return withSlash(fromEnv.empty() ? std::string(HOOF_DEFAULT_ASSETS_DIR) : fromEnv);
}

// With XDG_DATA_HOME unset and HOME set to /home/u this gives /home/u/.local/share/hoofcharge/;
// with neither set, the path starts at the current directory.
std::string defaultWritablePath() {
    std::string base = envOrEmpty("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = envOrEmpty("HOME");
        base = (home.empty() ? std::string(".") : home) + "/.local/share";
    }
    return withSlash(base + "/hoofcharge");
}

bool interrupted(FileUtils::WriteStage stage) {
    FileUtils::WriteInterruptHook hook = g_interruptHook.load();
    return hook != nullptr && hook(stage);
}

// write() may take fewer bytes than asked, so the loop advances by what was taken and retries
// after a signal. A return of zero counts as failure, or the loop could spin forever. Size 0
// succeeds at once.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", so the result is never empty.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() {
    reset();
}

void FileUtils::reset() {
    m_resourceRoot = defaultResourceRoot();
    // The default writable directory is created lazily by the first write; creating it
    // here would leave directories behind for runs that pass --data-dir.
    m_writablePath = defaultWritablePath();
}

void FileUtils::setResourceRoot(const std::string& dir) {
    // An empty name would silently turn into "/", the root of the file system.
    if (dir.empty()) {
        log("FileUtils: empty resource directory refused; keeping %s", m_resourceRoot.c_str());
        return;
    }
    m_resourceRoot = withSlash(dir);
}

const std::string& FileUtils::getResourceRoot() const {
    return m_resourceRoot;
}

void FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        log("FileUtils: empty writable directory refused; keeping %s", m_writablePath.c_str());
        return;
    }
    m_writablePath = withSlash(dir);
    // The new path stays set even when this fails; writeFileAtomically tries again to create the
    // directory it needs.
    if (!createDirectories(m_writablePath)) {
        log("FileUtils: cannot create writable directory %s", m_writablePath.c_str());
    }
}

const std::string& FileUtils::getWritablePath() const {
    return m_writablePath;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string path;
    fullPathForFilename(name, path);
    return path;
}

// The name and path arguments must be different strings, since path is overwritten before name is
// appended.
void FileUtils::fullPathForFilename(const std::string& name, std::string& path) const {
    if (!name.empty() && name.front() == '/') {
        path.assign(name);
        return;
    }
    path.assign(m_resourceRoot).append(name);
}

bool FileUtils::isFileExist(const std::string& name) const {
    if (name.empty()) return false;
    struct stat info {};
    return ::stat(fullPathForFilename(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    return readFile(fullPathForFilename(name));
}

std::optional<std::string> FileUtils::readFile(const std::string& path) {
    struct stat info {};
    // Opening is no sufficient test: a directory can open as a stream on Linux, and a FIFO could
    // block.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // An empty file sets the failbit of bytes, not of in, so it yields an empty string rather than
    // std::nullopt.
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

bool FileUtils::createDirectories(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // create_directories also returns false when the directory already exists, so the result comes
    // from looking afterwards.
    return std::filesystem::is_directory(dir, error);
}

void FileUtils::setWriteInterruptHookForTesting(WriteInterruptHook hook) {
    g_interruptHook.store(hook);
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& bytes,
                                    unsigned permissions) {
    if (path.empty() || path.back() == '/') {
        log("FileUtils: cannot write \"%s\": not a file path", path.c_str());
        return false;
    }
    const std::string dir = directoryOf(path);
    if (!createDirectories(dir)) {
        log("FileUtils: cannot write %s: directory %s cannot be created", path.c_str(),
            dir.c_str());
        return false;
    }
    // A name of our own per write, so two writers never share a temporary file; a crash
    // leaves at most a stray "<name>.tmp-..." beside the untouched target.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(g_tempCounter.fetch_add(1));
    // O_EXCL fails on an existing name instead of writing into that file. The mode is narrowed by
    // the umask, and the old target's mode is not carried over.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(permissions & 07777));
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    auto fail = [&](const char* what) {
        // close and unlink may overwrite errno before it is logged.
        int savedErrno = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        log("FileUtils: writing %s failed (%s): %s", path.c_str(), what, std::strerror(savedErrno));
        return false;
    };
    auto crash = [&] {
        // Simulated death: nothing is cleaned up, exactly like a killed process.
        ::close(fd);
        return false;
    };
    if (interrupted(WriteStage::TempOpened)) return crash();
    // Writing in two parts gives the HalfWritten stage a truly partial file: 5 bytes go out as 2
    // and 3, a single byte as 0 and 1.
    const std::size_t half = bytes.size() / 2;
    if (!writeAll(fd, bytes.data(), half)) return fail("write");
    if (interrupted(WriteStage::HalfWritten)) return crash();
    if (!writeAll(fd, bytes.data() + half, bytes.size() - half)) return fail("write");
    // Must come before the rename, or a power loss could leave the target's name on a file whose
    // data never reached the disk.
    if (::fsync(fd) != 0) return fail("fsync");
    if (interrupted(WriteStage::Synced)) return crash();
    // fail() is not used from here on, because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        int savedErrno = errno;
        ::unlink(temp.c_str());
        log("FileUtils: writing %s failed (close): %s", path.c_str(), std::strerror(savedErrno));
        return false;
    }
    if (interrupted(WriteStage::BeforeRename)) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int savedErrno = errno;
        ::unlink(temp.c_str());
        log("FileUtils: cannot replace %s: %s", path.c_str(), std::strerror(savedErrno));
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace engine
