/*
 * Keeps user settings in memory as one JSON object and writes the whole object back to disk after
 * a change. The getters and setters take m_mutex, then ensureLoadedLocked() loads the file if its
 * path differs from the one last loaded. Functions whose names end in Locked expect the caller to
 * hold that mutex. A file that cannot be read or is not a JSON object is moved aside, and the
 * settings start empty.
 */
#include "engine/UserDefault.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Text.h"

namespace engine {
namespace {

constexpr const char* kFileName = "settings.json";
// Strings that are not valid UTF-8 cannot be JSON strings; they are kept, byte for byte,
// as {"hex": "..."} so that no value set by the caller is ever lost or altered.
constexpr const char* kHexMember = "hex";

// The text a stored value stands for, when it is one of ours (string or hex-wrapped).
std::optional<std::string> storedString(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    // contains() has to come before the lookup: operator[] on a const json requires the key to
    // exist. An object with further members is not taken for a wrapped string.
    if (value.is_object() && value.size() == 1 && value.contains(kHexMember) &&
        value[kHexMember].is_string()) {
        return fromHex(value[kHexMember].get<std::string>());
    }
    return std::nullopt;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    // lstat() does not follow links, so a dangling symlink counts as an existing file.
    return ::lstat(path.c_str(), &info) == 0;
}

// Moves a damaged settings file out of the way under a name not yet taken.
void moveAside(const std::string& path) {
    std::string target = path + ".bad";
    // Tries .bad, then .bad.2, .bad.3 and so on; the bound ends the search.
    for (int n = 2; fileExists(target) && n < 1000; ++n) {
        target = path + ".bad." + std::to_string(n);
    }
    if (std::rename(path.c_str(), target.c_str()) == 0) {
        log("UserDefault: damaged settings file moved aside to %s", target.c_str());
    } else {
        log("UserDefault: cannot move damaged settings file %s aside: %s", path.c_str(),
            std::strerror(errno));
    }
}

}  // namespace

struct UserDefault::Store {
    nlohmann::json values = nlohmann::json::object();
};

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

UserDefault::UserDefault() : m_store(std::make_unique<Store>()) {}

// Defined here, where Store is complete, since deleting it through m_store needs the full type.
UserDefault::~UserDefault() = default;

std::string UserDefault::filePath() {
    // No separator is added, so getWritablePath() has to end with one.
    return FileUtils::getInstance().getWritablePath() + kFileName;
}

void UserDefault::ensureLoadedLocked() {
    if (m_loadedFrom != filePath()) loadLocked();
}

void UserDefault::loadLocked() {
    const std::string path = filePath();
    // Set before any early return, so an absent or damaged file counts as loaded and is not tried
    // again on each access.
    m_loadedFrom = path;
    m_store->values = nlohmann::json::object();
    if (!fileExists(path)) return;
    std::optional<std::string> text = FileUtils::readFile(path);
    if (!text) {
        log("UserDefault: settings file %s cannot be read", path.c_str());
        moveAside(path);
        return;
    }
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    // Valid JSON that is an array or a number is refused too, since the accessors look members up
    // by key.
    if (parsed.is_discarded() || !parsed.is_object()) {
        log("UserDefault: settings file %s is damaged (%zu bytes, not a JSON object)", path.c_str(),
            text->size());
        moveAside(path);
        return;
    }
    m_store->values = std::move(parsed);
}

void UserDefault::saveLocked() {
    // dump() throws on invalid UTF-8, which is why the setters check keys and values before
    // storing them.
    const std::string text = m_store->values.dump(2) + "\n";
    if (!FileUtils::writeFileAtomically(m_loadedFrom, text)) {
        log("UserDefault: settings not saved to %s; the change lives until exit",
            m_loadedFrom.c_str());
    }
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    auto it = m_store->values.find(key);
    // No conversion takes place: a stored string "true" gives the default.
    if (it == m_store->values.end() || !it->is_boolean()) return defaultValue;
    return it->get<bool>();
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    if (!isValidUtf8(key)) {
        log("UserDefault: key of %zu bytes is not valid UTF-8; not stored", key.size());
        return;
    }
    m_store->values[key] = value;
    saveLocked();
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    auto it = m_store->values.find(key);
    if (it == m_store->values.end()) return defaultValue;
    return storedString(*it).value_or(defaultValue);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    if (!isValidUtf8(key)) {
        log("UserDefault: key of %zu bytes is not valid UTF-8; not stored", key.size());
        return;
    }
    if (isValidUtf8(value)) {
        m_store->values[key] = value;
    } else {
        // The inner pair makes a one-member object, the form storedString() unwraps.
        m_store->values[key] = nlohmann::json{{kHexMember, toHex(value)}};
    }
    saveLocked();
}

// Looks at presence alone: the getters can still return their default for a key whose value has
// another type.
bool UserDefault::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    return m_store->values.contains(key);
}

std::vector<std::pair<std::string, std::string>> UserDefault::entries() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    std::vector<std::pair<std::string, std::string>> out;
    // nlohmann::json objects are sorted by key, so the list is too. Values that are neither
    // booleans nor strings in one of the two stored forms are left out.
    for (auto it = m_store->values.begin(); it != m_store->values.end(); ++it) {
        if (it->is_boolean()) {
            out.emplace_back(it.key(), it->get<bool>() ? "true" : "false");
        } else if (std::optional<std::string> text = storedString(*it)) {
            out.emplace_back(it.key(), *text);
        }
    }
    return out;
}

}  // namespace engine
