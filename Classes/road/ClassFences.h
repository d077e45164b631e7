#pragma once
// ClassFences: the road object that starts at a given point instead of the top of its
// lane, and the fence itself. It travels from its start point to the end of its lane
// (200 units/s, growing from 0.1 to 1.1) at z-order 0, below the pigs; one created while
// the game is paused starts paused. The fence hits a runner of its lane once (base hit
// test, damage 1): the runner loses blood, or a charging runner passes unharmed, and the
// fence lies knocked over (90 degrees) for the rest of its way. It is the base of the
// placed obstacles and hazards (chest, droppings, attracting star, cobweb, mud, sand,
// magma, ice). Made by the big boss and the hazards; it adds itself to the run layer,
// which owns it.

#include "road/ClassPig.h"

class ClassFences : public ClassPig {
public:
    // kind: its meaning belongs to each subclass (0 for the fence); lane 0-4; start in
    // design units of the run layer. Null when start-up fails.
    static ClassFences* create(int kind, int lane, const engine::Vec2& start);

    // Road-object start-up, then paused at once when the HUD's pause is on.
    bool init() override;
    void initData() override;
    void showImage() override;
    void startCheck() override;
    void checkHit(float dt) override;
    // At the start point, on the run layer at z-order 0.
    void setPos() override;
    // A charging runner knocks the fence over without smashing it.
    void personHit() override;
    // "knockedOver" once the fence has hit the runner, else the base states.
    std::string stateName() const override;

    const engine::Vec2& getStartPos() const { return m_startPos; }

protected:
    friend class ClassPig;  // createRoadObject builds it
    ClassFences(int kind, int lane, const engine::Vec2& start);

    engine::Vec2 m_startPos;
};
