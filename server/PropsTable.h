#pragma once
// The props table of the game's data directory ("PropsList.json"): for every prop its
// number, initial and top level and the price rule of an upgrade (base + step x level
// bones). Loaded once at start-up, then read-only and shared by all worker threads.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hoofserver {

struct PropRule {
    std::string number;  // the prop id as decimal text ("1001")
    std::string name;
    std::int64_t initLevel = 0;
    std::int64_t maxLevel = 0;
    std::int64_t upgradeBase = 0;
    std::int64_t upgradeStep = 0;

    // Bones that raise the prop from `level` to `level` + 1.
    std::int64_t priceAt(std::int64_t level) const { return upgradeBase + upgradeStep * level; }
};

class PropsTable {
public:
    // Parses the table text (a JSON array of objects with the game's Chinese keys). False
    // with a reason in *error when it is not such an array or a rule is impossible.
    bool parse(const std::string& text, std::string* error);
    bool loadFile(const std::string& path, std::string* error);

    const std::vector<PropRule>& rules() const { return m_rules; }
    // The dearest upgrade of the table (the bones a chest's prop award lends for a moment).
    std::int64_t highestPrice() const {
        std::int64_t highest = 0;
        for (const PropRule& rule : m_rules) {
            for (std::int64_t level = rule.initLevel; level < rule.maxLevel; ++level)
                highest = std::max(highest, rule.priceAt(level));
        }
        return highest;
    }
    const PropRule* find(const std::string& number) const;

private:
    std::vector<PropRule> m_rules;
};

}  // namespace hoofserver
