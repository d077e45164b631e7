/*
 * Supplies only the hold and a still picture; the null frame pattern turns animation off.
 */
#include "road/Cobwebs.h"

#include "engine/Action.h"

Cobwebs::Cobwebs(int kind, int lane, const engine::Vec2& start)
    : HoldingDrop(kind, lane, start, Em_AttackCobwebs, "Spider/Cobwebs.png", nullptr) {}

Cobwebs* Cobwebs::create(int kind, int lane, const engine::Vec2& start) {
    return createRoadObject<Cobwebs>(kind, lane, start);
}
