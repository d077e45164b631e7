/*
 * Builds the ice drop by handing HoldingDrop its hold kind and one picture, with no animation
 * format.
 */
#include "road/MoveIce.h"

#include "engine/Action.h"

MoveIce::MoveIce(int kind, int lane, const engine::Vec2& start)
    : HoldingDrop(kind, lane, start, Em_AttackIce, "Bird/Ice.png", nullptr) {}

MoveIce* MoveIce::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveIce>(kind, lane, start);
}
