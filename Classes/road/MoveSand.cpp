/*
 * Builds the sand drop by handing HoldingDrop its hold kind, a first picture and a frame format to
 * animate it.
 */
#include "road/MoveSand.h"

#include "engine/Action.h"

MoveSand::MoveSand(int kind, int lane, const engine::Vec2& start)
    : HoldingDrop(kind, lane, start, Em_AttackSand, "SandMonster/Sand1.png",
                  "SandMonster/Sand%d.png") {}

MoveSand* MoveSand::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveSand>(kind, lane, start);
}
