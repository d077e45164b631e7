#pragma once
// MoveDownStone: the throwing stone that comes down a lane in big-boss levels. The runner
// picks it up by touching it (bounding boxes intersect, same lane, runner alive); the
// stone then plays the eat effect, leaves the road and launches a FlyStone at the big
// boss from where it was picked up. Made by the spawner; it adds itself to the run layer,
// which owns it. Its test runs every 0.01 s on the scheduler.

#include "road/RoadPickup.h"

class MoveDownStone : public RoadPickup {
public:
    // kind is unused (the spawner passes 0); lane 0-4. Null when start-up fails.
    static MoveDownStone* create(int kind, int lane);

    void initData() override;
    void showImage() override;
    // The runner reached the stone: picked up once, thrown at the big boss.
    void ateByPerson() override;

protected:
    friend class ClassPig;  // createRoadObject builds it
    MoveDownStone(int kind, int lane);

private:
    engine::Sprite* m_stone = nullptr;  // the still stone drawn over the glow (m_sprite)
};
