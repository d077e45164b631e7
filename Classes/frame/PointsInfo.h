#pragma once
// One level of the level table ("Data/PointsInfo.json"): its number, how many spawn ticks
// (rows) pass it, and its bosses. A plain value handed out by GameGlobal::getPointsInfo;
// the table is read once, on the first lookup.

#include <cstdint>

struct PointsInfo {
    std::int32_t pointsId = 0;       // "关卡id": informative only, lookup is by position
    std::int32_t pigsLines = 0;      // "猪猪总行数": rows after which the level is passed
    std::int32_t hasSmallBoss = 0;   // "是否有小boss": non-zero when rows may bring one
    std::int32_t smallBossProb = 0;  // "小boss出现概率": per-row chance in percent
    std::int32_t hasBigBoss = 0;     // "是否有大boss": non-zero for a big-boss level

    bool operator==(const PointsInfo&) const = default;
};
