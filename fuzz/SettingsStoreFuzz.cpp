// The settings store's file on any bytes. Whatever the file holds, the store reads its
// bool and string entries without failing (a damaged file is moved aside and the store
// starts empty); a new entry set afterwards is saved with every entry read, entries of
// other kinds kept as they were, and a fresh read of the saved file gives the same.

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNewKey = "fuzz.newEntry";

const std::string& dataDir() {
    static const std::string dir = [] {
        std::string path = fuzzsupport::scratchDir() + "/settings/";
        engine::FileUtils::getInstance().setWritablePath(path);
        return path;
    }();
    return dir;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The entries with `key` set to `value`, in the store's (sorted) order.
Entries withEntry(Entries entries, const std::string& key, const std::string& value) {
    auto at = std::lower_bound(entries.begin(), entries.end(), std::make_pair(key, std::string()));
    if (at != entries.end() && at->first == key)
        at->second = value;
    else
        entries.insert(at, {key, value});
    return entries;
}

// The file's JSON object without the new key, when the file holds one.
std::optional<nlohmann::json> objectOf(const std::string& text) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    value.erase(kNewKey);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), !dataDir().empty());
    (void)ready;
    fuzzsupport::clearDirectory(dataDir());
    const std::string text(fuzzsupport::asText(data, size));
    std::ofstream(engine::UserDefault::filePath(), std::ios::binary) << text;

    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.reload();
    const Entries before = store.entries();
    for (const auto& [key, value] : before) {
        FUZZ_CHECK(store.hasKey(key));
        const std::string read = store.getStringForKey(key, "\x01");
        FUZZ_CHECK(read == value || (read == "\x01" && (value == "true" || value == "false")));
    }
    const bool damaged = fs::exists(engine::UserDefault::filePath() + ".bad");
    if (damaged) FUZZ_CHECK(before.empty());

    store.setStringForKey(kNewKey, "set after the read");
    store.reload();
    FUZZ_CHECK(store.entries() == withEntry(before, kNewKey, "set after the read"));

    const auto original = objectOf(text);
    if (original && !damaged) {
        const auto saved = engine::FileUtils::readFile(engine::UserDefault::filePath());
        FUZZ_CHECK(saved.has_value());
        FUZZ_CHECK(objectOf(*saved) == original);
    }
    return 0;
}
