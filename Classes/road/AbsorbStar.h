#pragma once
// AbsorbStar: the attracting star the big boss throws. It comes down its lane without a
// hit test; when it has come down to the runner's height it stops, sparkles for 0.5 s and
// pulls the runner one lane towards its own (an ordinary lane change, with the runner's
// own conditions), then goes on down the road. Made by the big boss; it adds itself to
// the run layer (z-order 0), which owns it. Its check runs every 0.01 s.

#include "road/ClassFences.h"

class AbsorbStar : public ClassFences {
public:
    // lane 0-4; start in the run layer's space. Null when start-up fails.
    static AbsorbStar* create(int lane, const engine::Vec2& start);

    void showImage() override;
    void startCheck() override;
    void checkHit(float dt) override;
    // "holding" while it pulls, else the base states ("testing": falling and watching).
    std::string stateName() const override;

    // Ends the hold: the star moves on and the runner is pulled one lane towards it.
    void absorbPerson(float dt);

protected:
    friend class ClassPig;  // createRoadObject builds it
    AbsorbStar(int lane, const engine::Vec2& start);
};
