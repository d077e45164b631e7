/*
 * Reads and writes the saved items, either as files or, when m_sdPath is empty, through
 * engine::UserDefault; each public operation on items branches on that first. pathFor turns a key
 * into its file path and rejects unusable keys, so the file operations test its result before
 * touching the disk. A set passes through saveFiles, the commit record and applySet, and the
 * constructor runs the same applySet through finishInterruptedSet if a record is still there.
 * Directory syncs between these steps keep their order on disk.
 */
#include "persistence/WRFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "persistence/CBm53AES.h"
#include "platform/TheThirdParty.h"

namespace {

// Returns a reference to the one slot, so that getInstance fills and destroyInstance empties the
// same pointer; after a reset the next getInstance runs the constructor, and with it the recovery,
// again.
std::unique_ptr<WRFileUtils>& instanceSlot() {
    static std::unique_ptr<WRFileUtils> instance;
    return instance;
}

// Keeps a key or IMEI from leading out of the save directory; a zero byte would also cut the path
// short at c_str(). An empty text passes, so pathFor tests for an empty key itself.
bool isPlainName(const std::string& text) {
    return text.find('/') == std::string::npos && text.find("..") == std::string::npos &&
           text.find('\0') == std::string::npos;
}

// lstat does not follow links, so even a dangling link counts as present and its name as taken.
bool pathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The commit record of a set and the suffix of an item's new value (saveFiles).
constexpr const char* kCommitRecord = "set-commit";
constexpr const char* kNewSuffix = ".new";
constexpr const char* kFileSuffix = "2154.jar";

// A rename or unlink is durable only once its directory is synced. This is best effort: a
// directory that cannot be opened is skipped silently.
void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::vector<std::string> keysOf(const std::string& record) {
    std::vector<std::string> keys;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) keys.push_back(line);
    return keys;
}

// Why the thing at `path` cannot hold a stored value; "" when it can (or is absent).
std::string unusableReason(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "";
    if (!S_ISREG(info.st_mode)) return "is not a file";
    // The limit itself is allowed: 4096 bytes pass, 4097 do not.
    if (static_cast<std::size_t>(info.st_size) > WRFileUtils::kMaxItemBytes)
        return "is too large (" + std::to_string(info.st_size) + " bytes)";
    return "";
}

}  // namespace

WRFileUtils* WRFileUtils::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new WRFileUtils());
    return slot.get();
}

void WRFileUtils::destroyInstance() {
    instanceSlot().reset();
}

WRFileUtils::WRFileUtils() {
    // The slash is added only to a non-empty path, because an empty m_sdPath is what selects the
    // settings store everywhere else. The IMEI must be set before finishInterruptedSet, which
    // needs it to build the record's name.
    m_sdPath = TheThirdParty::getSdPath();
    if (!m_sdPath.empty()) m_sdPath += "/";
    m_imei = fileSafeImei(TheThirdParty::get_imei());
    engine::logDebug("in WRFileUtils::WRFileUtils m_sdPath = %s", m_sdPath.c_str());
    if (!m_sdPath.empty()) finishInterruptedSet();
}

std::string WRFileUtils::fileSafeImei(const std::string& imei) {
    if (isPlainName(imei)) return imei;
    std::string name = "~";
    name += CBm53AES::strToHex(imei);
    return name;
}

std::string WRFileUtils::pathFor(const std::string& key) const {
    if (key.empty() || !isPlainName(key)) return "";
    return m_sdPath + key + m_imei + kFileSuffix;
}

std::string WRFileUtils::commitRecordPath() const {
    return m_sdPath + kCommitRecord + m_imei + kFileSuffix;
}

std::string WRFileUtils::getFileByName(const std::string& key) {
    if (m_sdPath.empty()) {
        std::string value = engine::UserDefault::getInstance().getStringForKey(key);
        if (value.size() <= kMaxItemBytes) return value;
        moveAside(key, "is too large (" + std::to_string(value.size()) + " bytes)");
        return "";
    }
    const std::string path = pathFor(key);
    if (path.empty()) {
        engine::log("WRFileUtils: refused item key \"%s\": not a plain name", key.c_str());
        return "";
    }
    // Checked before reading, so that an oversized file is never loaded. An absent item gives no
    // reason here and ends at the failed read below.
    const std::string unusable = unusableReason(path);
    if (!unusable.empty()) {
        moveAside(key, unusable);
        return "";
    }
    auto bytes = engine::FileUtils::readFile(path);
    if (!bytes) {
        engine::logDebug("文件不存在或者打开文件失败");
        return "";
    }
    return *bytes;
}

bool WRFileUtils::saveFile(const std::string& key, const std::string& value,
                           const std::string& mode) {
    const bool replace =
        mode == "w" || mode == "w+" || mode == "wb" || mode == "wb+" || mode == "w+b";
    const bool append =
        mode == "a" || mode == "a+" || mode == "ab" || mode == "ab+" || mode == "a+b";
    if (!replace && !append) {
        engine::log("WRFileUtils: refused to save \"%s\" with open mode \"%s\"", key.c_str(),
                    mode.c_str());
        return false;
    }
    if (m_sdPath.empty()) {
        auto& settings = engine::UserDefault::getInstance();
        settings.setStringForKey(key, append ? settings.getStringForKey(key) + value : value);
        return true;
    }
    const std::string path = pathFor(key);
    if (path.empty()) {
        engine::log("WRFileUtils: refused item key \"%s\": not a plain name", key.c_str());
        return false;
    }
    // Neither the value nor the path (its name holds the device id) is logged.
    engine::logDebug("savefile key=%s", key.c_str());
    std::string bytes = value;
    // An append rewrites the whole item, old value plus new, so that it is as atomic as a
    // replacement. A file that cannot be read counts as empty.
    if (append) bytes = engine::FileUtils::readFile(path).value_or("") + value;
    if (!engine::FileUtils::writeFileAtomically(path, bytes)) {
        engine::log("打开文件%s失败", key.c_str());
        return false;
    }
    engine::logDebug("打开文件成功");
    return true;
}

bool WRFileUtils::saveFiles(const Items& items) {
    if (m_sdPath.empty()) {
        bool saved = true;
        // saveFile stands left of && so that the remaining items are still stored after one has
        // failed.
        for (const auto& [key, value] : items)
            saved = saveFile(key, value, "w") && saved;
        return saved;
    }
    std::string record;
    for (const auto& [key, value] : items) {
        const std::string path = pathFor(key);
        // Until the record is written only ".new" files are touched, so a failure here can drop
        // them and leave every item with its old value.
        if (path.empty() || !engine::FileUtils::writeFileAtomically(path + kNewSuffix, value)) {
            engine::log("WRFileUtils: a set of %zu items not saved: item \"%s\" cannot be written",
                        items.size(), key.c_str());
            clearTemporaries(false);
            return false;
        }
        record += key + "\n";
    }
    // The commit: from here on a start-up completes the set.
    if (!engine::FileUtils::writeFileAtomically(commitRecordPath(), record)) {
        engine::log("WRFileUtils: a set of %zu items not saved: no commit record", items.size());
        clearTemporaries(false);
        return false;
    }
    // The record goes only after every rename has succeeded. If one fails, the record and the
    // remaining ".new" files stay for the next start-up to finish, and the result is still true
    // because the set is committed.
    if (applySet(keysOf(record))) {
        ::unlink(commitRecordPath().c_str());
        syncDirectory(m_sdPath);
    }
    return true;
}

// Can be repeated safely: if a crash came after the first of two renames, the second run finds no
// ".new" file for the first key, skips it and moves only the second.
bool WRFileUtils::applySet(const std::vector<std::string>& keys) {
    bool applied = true;
    for (const std::string& key : keys) {
        const std::string path = pathFor(key);
        const std::string fresh = path + kNewSuffix;
        if (path.empty() || !pathExists(fresh)) continue;  // already in place
        if (std::rename(fresh.c_str(), path.c_str()) != 0) {
            engine::log("WRFileUtils: the new value of item %s cannot be put in place: %s",
                        key.c_str(), std::strerror(errno));
            applied = false;
        }
    }
    // Synced before the caller deletes the record; otherwise the deletion could reach the disk
    // ahead of the renames, and a crash would leave a half-applied set with nothing to complete
    // it.
    syncDirectory(m_sdPath);
    return applied;
}

void WRFileUtils::finishInterruptedSet() {
    const std::string recordPath = commitRecordPath();
    // Stays true when the record cannot be read or a rename fails, which makes clearTemporaries
    // below keep the new values for another attempt. Without a record the set was never committed,
    // and its ".new" files are dropped.
    bool committed = pathExists(recordPath);
    if (committed) {
        const auto record = engine::FileUtils::readFile(recordPath);
        const std::vector<std::string> keys = keysOf(record.value_or(""));
        if (record && applySet(keys)) {
            ::unlink(recordPath.c_str());
            syncDirectory(m_sdPath);
            committed = false;
            engine::log("WRFileUtils: completed a save of %zu items that a crash interrupted",
                        keys.size());
        }
    }
    clearTemporaries(committed);
}

void WRFileUtils::clearTemporaries(bool keepNewValues) {
    DIR* dir = ::opendir(m_sdPath.c_str());
    if (!dir) return;
    const std::string ours = m_imei + kFileSuffix;
    std::vector<std::string> stray;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // What follows the IMEI and file suffix decides: nothing for an item itself and ".bad" for
        // one moved aside, both kept; ".new" goes unless keepNewValues is set, and anything with
        // ".tmp-" goes regardless.
        const std::size_t at = name.rfind(ours);
        if (at == std::string::npos) continue;
        const std::string rest = name.substr(at + ours.size());
        const bool temporary = rest.find(".tmp-") != std::string::npos;
        if (temporary || (rest == kNewSuffix && !keepNewValues)) stray.push_back(name);
    }
    ::closedir(dir);
    std::size_t removed = 0;
    // Removed only after the listing is closed, since deleting entries while readdir walks the
    // directory may affect what it returns.
    for (const std::string& name : stray)
        removed += ::unlink((m_sdPath + name).c_str()) == 0 ? 1 : 0;
    if (stray.empty()) return;
    syncDirectory(m_sdPath);
    engine::log("WRFileUtils: removed %zu temporary files an interrupted save left", removed);
}

bool WRFileUtils::hasFile(const std::string& key) {
    if (m_sdPath.empty()) return engine::UserDefault::getInstance().hasKey(key);
    const std::string path = pathFor(key);
    return !path.empty() && pathExists(path);
}

bool WRFileUtils::moveAside(const std::string& key, const std::string& reason) {
    if (m_sdPath.empty()) {
        auto& settings = engine::UserDefault::getInstance();
        if (!settings.hasKey(key)) return false;
        settings.setStringForKey(key + ".bad", settings.getStringForKey(key));
        engine::log("WRFileUtils: saved item %s %s; its value is kept under %s.bad", key.c_str(),
                    reason.c_str(), key.c_str());
        return true;
    }
    const std::string path = pathFor(key);
    if (path.empty() || !pathExists(path)) return false;
    std::string target = path + ".bad";
    // Looks for a free name so that earlier moved items survive: with ".bad" and ".bad.2" taken,
    // the item becomes ".bad.3".
    for (int n = 2; pathExists(target) && n < 1000; ++n)
        target = path + ".bad." + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        engine::log("WRFileUtils: saved item %s %s and cannot be moved aside: %s", path.c_str(),
                    reason.c_str(), std::strerror(errno));
        return false;
    }
    engine::log("WRFileUtils: saved item %s %s; moved aside to %s", path.c_str(), reason.c_str(),
                target.c_str());
    return true;
}
