#pragma once
// The player record: account id ("0" for a guest), nickname, highest level reached, bones,
// total score and revival tokens. A plain value: screens copy it out of GameGlobal, change
// the copy and assign it back. Every number is decimal text, converted where it is used.

#include <string>

struct PlayerInfo {
    std::string id = "0";
    std::string name;
    std::string curpoints = "1";
    std::string gold = "300";
    std::string score = "0";
    std::string resurrection = "0";

    bool operator==(const PlayerInfo&) const = default;
};
