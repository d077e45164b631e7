#pragma once
// One prop (blood, charge time, ...): its level, the price rule of its next upgrade
// (upgradeBase + upgradeStep x level, kept in `gold`, empty at the top level) and its
// description. A plain value; a new record is empty text in all nine fields.

#include <string>

struct PropsInfo {
    std::string id;
    std::string name;
    std::string level;
    std::string upgradeBase;
    std::string upgradeStep;
    std::string gold;
    std::string content;
    std::string initLevel;
    std::string maxLevel;

    bool operator==(const PropsInfo&) const = default;
};
