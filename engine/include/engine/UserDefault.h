#pragma once
// The key-value settings store: bool and string values under text keys, kept in the JSON
// file "settings.json" in FileUtils' writable directory. Every set rewrites the file
// atomically (FileUtils::writeFileAtomically), so a crash mid-write leaves the previous
// file. A damaged file is logged and moved aside as "settings.json.bad" (or .bad.2, ...)
// rather than overwritten, and the store starts empty. One process-wide instance; main
// thread (calls are also safe from other threads, serialised by a lock).
//
// Values of the wrong type read as the default: a key holding a string reads as the
// default through getBoolForKey and the other way round. Entries of other JSON types
// found in the file are kept untouched when the file is rewritten.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class UserDefault {
public:
    static UserDefault& getInstance();

    // Unset (or not a bool) reads as defaultValue.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setBoolForKey(const std::string& key, bool value);
    // Unset (or not a string) reads as defaultValue.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);

    // Every bool and string entry sorted by key; bools as "true"/"false" (for the dump).
    std::vector<std::pair<std::string, std::string>> entries();

    // Re-reads the file from the current writable path. The store also re-reads on its
    // own when it notices that FileUtils' writable path has changed since it last loaded.
    void reload();

    // Full path of the settings file in the current writable path.
    static std::string filePath();

private:
    UserDefault();
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    struct Store;
    void ensureLoadedLocked();
    void loadLocked();
    void saveLocked();

    std::mutex m_mutex;
    std::unique_ptr<Store> m_store;  // kept out of the header so JSON types stay private
    std::string m_loadedFrom;
};

}  // namespace engine
