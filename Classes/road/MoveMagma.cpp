/*
 * Builds the magma drop by handing HoldingDrop its hold kind and a still picture, with no
 * animation format.
 */
#include "road/MoveMagma.h"

#include "engine/Action.h"

MoveMagma::MoveMagma(int kind, int lane, const engine::Vec2& start)
    : HoldingDrop(kind, lane, start, Em_AttackMagma, "Volcano/MagmaMove.png", nullptr) {}

MoveMagma* MoveMagma::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<MoveMagma>(kind, lane, start);
}
