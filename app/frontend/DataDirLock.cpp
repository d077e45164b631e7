/*
 * Guards a data directory with a non-blocking flock on a file inside it, held for as long as the
 * descriptor in m_fd stays open. acquire takes the lock and only then writes its process id; a
 * refused start reads that id for its message.
 */
#include "frontend/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Text.h"

namespace frontend {
namespace {

// The process id the holder wrote, or an empty text when the file holds none (yet).
std::string holderOf(int fd) {
    // One byte less than the buffer is read, and an id that is no positive number counts as none.
    char text[32] = {0};
    ssize_t count = ::pread(fd, text, sizeof text - 1, 0);
    if (count <= 0) return {};
    std::string pid(text, static_cast<size_t>(count));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    long number = 0;
    return engine::parseNumber(pid, &number) && number > 0 ? pid : std::string();
}

// Call only with the lock held. Emptying the file first matters: "99\n" written over "12345\n"
// would leave "45\n" behind.
void writeHolder(int fd) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
}

}  // namespace

DataDirLock::~DataDirLock() {
    release();
}

// An earlier lock is released first; otherwise a second call on the same directory would find it
// held by this very object.
DataDirLock::Outcome DataDirLock::acquire(const std::string& dir, std::string* message) {
    release();
    const std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + kFileName;
    // No O_TRUNC, so a refused start leaves the holder's id readable. O_CLOEXEC keeps a program
    // started by exec from inheriting the descriptor and with it the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *message = "the data directory " + dir + " cannot be locked (" + std::strerror(errno) +
                   "); nothing keeps a second game off it";
        return Outcome::Unlocked;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno == EWOULDBLOCK) {
        const std::string holder = holderOf(fd);
        ::close(fd);
        *message = "a game is already running with the data directory " + dir +
                   (holder.empty() ? "" : " (process " + holder + ")") +
                   "; close that game first, or give this one another --data-dir";
        return Outcome::Held;
    }
    // The message is built before close, which may change errno.
    if (result != 0) {
        *message = "the data directory " + dir + " cannot be locked (" + std::strerror(errno) +
                   "); nothing keeps a second game off it";
        ::close(fd);
        return Outcome::Unlocked;
    }
    m_fd = fd;
    writeHolder(m_fd);
    return Outcome::Taken;
}

void DataDirLock::release() {
    if (m_fd < 0) return;
    // Closing the last descriptor lets go of the lock; the file stays, and the next
    // holder writes its own id into it.
    ::close(m_fd);
    // Makes a second release do nothing.
    m_fd = -1;
}

}  // namespace frontend
