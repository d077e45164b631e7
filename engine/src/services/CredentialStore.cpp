/*
 * Stores named secrets in a single file in the writable directory. Nothing is cached: get(), set()
 * and remove() each read the file through readAll() and parse it into a map, and changes are
 * written back as a whole file. Those three hold m_mutex for the full read and write, so that two
 * threads cannot lose each other's changes; the helpers do not lock.
 */
#include "engine/CredentialStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Text.h"

namespace engine {

namespace {

constexpr const char* kFileName = "credentials";

// File format: one "name<TAB>secret in hexadecimal" per line, so that any bytes survive.
using Entries = std::map<std::string, std::string>;

bool parse(const std::string& content, Entries* entries) {
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        // The first tab ends the name. Valid names contain neither tabs nor line breaks, so a name
        // cannot upset the format.
        if (tab == std::string::npos || !CredentialStore::isValidName(line.substr(0, tab)))
            return false;
        std::optional<std::string> secret = fromHex(std::string_view(line).substr(tab + 1));
        // One undecodable line fails the whole file instead of being skipped.
        if (!secret) return false;
        (*entries)[line.substr(0, tab)] = std::move(*secret);
    }
    return true;
}

// The secret "ab" named pin becomes the line pin, a tab, 6162. The map is sorted by name, so equal
// entries give equal files.
std::string serialise(const Entries& entries) {
    std::string content;
    for (const auto& [name, secret] : entries)
        content += name + "\t" + toHex(secret) + "\n";
    return content;
}

}  // namespace

CredentialStore& CredentialStore::getInstance() {
    static CredentialStore store;
    return store;
}

std::string CredentialStore::path() {
    return FileUtils::getInstance().getWritablePath() + kFileName;
}

// False with *content empty when there is no file; false (logged) when the file may not be
// trusted or read.
bool CredentialStore::readAll(std::string* content) {
    content->clear();
    const std::string file = path();
    // O_NOFOLLOW makes the open fail if the file is a symbolic link, and O_CLOEXEC keeps the
    // descriptor from programs started later.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist yet is the normal first state, so it is not logged.
        if (errno != ENOENT)
            log("CredentialStore: cannot open %s: %s", file.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info {};
    // fstat() examines the opened descriptor, not the path, so the checks concern the very file
    // that is read below, even if the path is replaced meanwhile.
    bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (trusted && info.st_uid != ::geteuid()) {
        log("CredentialStore: refusing %s: it belongs to another user", file.c_str());
        trusted = false;
    } else if (trusted && (info.st_mode & 077) != 0) {
        // The mask covers the group and other bits: 0640 & 077 leaves 040 and is refused, while
        // 0600 leaves 0 and passes.
        log("CredentialStore: refusing %s: mode %03o lets others read it (must be 600)",
            file.c_str(), static_cast<unsigned>(info.st_mode & 0777));
        trusted = false;
    }
    if (trusted) {
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
            content->append(buffer, static_cast<std::size_t>(count));
        }
        if (count < 0) {
            log("CredentialStore: cannot read %s: %s", file.c_str(), std::strerror(errno));
            trusted = false;
        }
    }
    ::close(fd);
    // A read that fails midway leaves part of the file in the buffer; callers must not see it.
    if (!trusted) content->clear();
    return trusted;
}

// No file, a refused file, a damaged file and an unknown name all give nullopt; only the log tells
// them apart.
std::optional<std::string> CredentialStore::get(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string content;
    if (!readAll(&content)) return std::nullopt;
    Entries entries;
    if (!parse(content, &entries)) {
        log("CredentialStore: %s is damaged; no secret read from it", path().c_str());
        return std::nullopt;
    }
    auto found = entries.find(name);
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

// An existing secret of the same name is overwritten. False means the name was refused or the file
// could not be written.
bool CredentialStore::set(const std::string& name, const std::string& secret) {
    if (!isValidName(name)) {
        log("CredentialStore: refusing the secret name \"%s\"", name.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string content;
    Entries entries;
    // A file that cannot be trusted or parsed is replaced: what it held is not given back.
    if (readAll(&content)) parse(content, &entries);
    entries[name] = secret;
    // Mode 0600 is what readAll() demands; with any group or other bit set, the next read would
    // refuse the file.
    if (!FileUtils::writeFileAtomically(path(), serialise(entries), 0600)) {
        log("CredentialStore: the secret \"%s\" could not be stored", name.c_str());
        return false;
    }
    return true;
}

// True means that the name is not stored any more, which includes a name that never was.
bool CredentialStore::remove(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string content;
    Entries entries;
    // A false result covers both a missing and a refused file, so access() below has to tell the
    // two apart.
    const bool trusted = readAll(&content);
    if (trusted) {
        if (!parse(content, &entries)) entries.clear();
        // When the name is not among the entries the file needs no rewriting.
        if (entries.erase(name) == 0) return true;
    } else if (::access(path().c_str(), F_OK) != 0) {
        return true;  // no file, nothing stored
    }
    // An untrusted file gives nothing back anyway: it is replaced by a clean one.
    return FileUtils::writeFileAtomically(path(), serialise(entries), 0600);
}

}  // namespace engine
