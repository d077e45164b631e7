#pragma once
// One leaderboard row: player name, score (decimal text), its position in the server's
// reply counted from 1, and a bones award shown when non-zero. A plain value.

#include <string>

struct RankingInfo {
    std::string name = "林间客";
    std::string score = "0";
    int rank = 1;
    int award = 0;

    bool operator==(const RankingInfo&) const = default;
};
