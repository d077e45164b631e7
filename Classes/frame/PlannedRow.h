#pragma once
// One row of the spawner decided beforehand, so that a test or an automation script
// knows what comes down the road instead of searching for a seed that draws it. Queued
// in GameGlobal::m_plannedRows; the spawner lays the first planned row instead of its
// next drawn one, and exactly what it names: an empty row brings nothing, a row without
// a bone brings no bone. Lanes 0-4 from the left. A plain value.

#include <optional>
#include <vector>

struct PlannedRow {
    std::vector<int> pigLanes;     // ordinary pigs, one a lane
    std::vector<int> debrisLanes;  // debris (picture 1 of the chapter), one a lane
    std::optional<int> boneLane;
    std::optional<int> chestLane;
    // The award of the chest's panel (0 bones, 1 a level of prop "1001", 2 of "1002"),
    // taken when the props' levels allow it; drawn as usual when unset.
    std::optional<int> chestAward;
    std::optional<int> stoneLane;      // a falling stone (what big-boss levels throw)
    std::optional<int> smallBossLane;  // a small boss
    // The chapter's creature (none in chapter 4), coming in from the right when true.
    std::optional<bool> creatureFromRight;
};
