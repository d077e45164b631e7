/*
 * Builds the mud drop by handing HoldingDrop its hold kind, a first picture and a frame format to
 * animate.
 */
#include "road/MoveMud.h"

#include "engine/Action.h"

MoveMud::MoveMud(int kind, int lane, const engine::Vec2& start)
    : HoldingDrop(kind, lane, start, Em_AttackMud, "MudMonster/Mud1.png", "MudMonster/Mud%d.png") {}

MoveMud* MoveMud::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveMud>(kind, lane, start);
}
