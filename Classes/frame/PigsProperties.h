#pragma once
// One kind of pig of the pig table ("Data/PigsProperties.json"): damage, animation length
// and speed. Ids per chapter c: ordinary 3(c-1)+1, small boss 3(c-1)+2, big boss 3(c-1)+3.
// A plain value handed out by GameGlobal::getPigsProperties.

#include <cstdint>

struct PigsProperties {
    std::int32_t pigId = 0;     // "猪猪id"
    std::int32_t damage = 0;    // "伤害数": blood taken from the runner on a hit
    std::int32_t frameNum = 0;  // "帧数": pictures of the running animation
    std::int32_t speed = 0;     // "猪猪速度": design units per second
    std::int32_t speedRange =
        0;  // "速度范围": extra speed is random mod this (>= 1 in a good table)

    bool operator==(const PigsProperties&) const = default;
};
