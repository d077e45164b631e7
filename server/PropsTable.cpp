/*
 * Loads the prop rules from a JSON file and finds them by number. loadFile() reads the whole file
 * and passes the text to parse(), which checks the entries into a separate list and replaces
 * m_rules only when all are valid, so a failed load keeps the earlier rules. find() returns a
 * pointer into m_rules, which must not be used after a later successful parse.
 */
#include "PropsTable.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace hoofserver {
namespace {

// A number written with a fraction, such as 3.0, is refused as well. `out` is written only on
// success.
bool readInt(const nlohmann::json& item, const char* key, std::int64_t* out, std::string* error) {
    auto it = item.find(key);
    if (it == item.end() || !it->is_number_integer()) {
        *error = std::string("\"") + key + "\" missing or not an integer";
        return false;
    }
    *out = it->get<std::int64_t>();
    return true;
}

}  // namespace

bool PropsTable::parse(const std::string& text, std::string* error) {
    // The final false turns exceptions off: malformed text gives a discarded value, which the next
    // line tests.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        *error = "not a JSON array";
        return false;
    }
    std::vector<PropRule> rules;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto& item = doc[i];
        const std::string where = "prop " + std::to_string(i + 1) + ": ";
        if (!item.is_object()) {
            *error = where + "not an object";
            return false;
        }
        PropRule rule;
        std::int64_t id = 0;
        std::string reason;
        // Evaluation stops at the first key that fails, so `reason` names that one.
        if (!readInt(item, "道具id", &id, &reason) ||
            !readInt(item, "初始等级", &rule.initLevel, &reason) ||
            !readInt(item, "最高等级", &rule.maxLevel, &reason) ||
            !readInt(item, "升级骨头基数", &rule.upgradeBase, &reason) ||
            !readInt(item, "升级骨头增长数", &rule.upgradeStep, &reason)) {
            *error = where + reason;
            return false;
        }
        // The name is optional: if it is missing or not a string, the rule is still accepted.
        if (auto name = item.find("道具名"); name != item.end() && name->is_string()) {
            rule.name = name->get<std::string>();
        }
        rule.number = std::to_string(id);
        // Equal initial and top levels are allowed.
        if (id < 0 || rule.initLevel < 0 || rule.maxLevel < rule.initLevel ||
            rule.upgradeBase < 0 || rule.upgradeStep < 0) {
            *error = where + "negative value or initial level above the top level";
            return false;
        }
        for (const auto& other : rules) {
            if (other.number == rule.number) {
                *error = where + "id " + rule.number + " given twice";
                return false;
            }
        }
        rules.push_back(std::move(rule));
    }
    m_rules = std::move(rules);
    return true;
}

bool PropsTable::loadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    if (!parse(text.str(), &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    return true;
}

// Compares text, so "7" finds id 7 but "07" does not; an unknown number gives null.
const PropRule* PropsTable::find(const std::string& number) const {
    for (const auto& rule : m_rules) {
        if (rule.number == number) return &rule;
    }
    return nullptr;
}

}  // namespace hoofserver
