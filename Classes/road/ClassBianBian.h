#pragma once
// ClassBianBian: droppings the big boss drops on the road. While it comes down its lane
// it offers itself to a runner of its lane (base hit test) every 0.01 s; the runner takes
// it (dizziness or skidding for 10 s, and removes it from the road) unless charging,
// dizzy or skidding, in which case the droppings stay armed and try again. Made by the big
// boss; it adds itself to the run layer (z-order 0), which owns it.

#include "road/ClassFences.h"

class ClassBianBian : public ClassFences {
public:
    // kind is unused (0); lane 0-4; start in the run layer's space. Null when start-up
    // fails.
    static ClassBianBian* create(int kind, int lane, const engine::Vec2& start);

    void initData() override;
    void showImage() override;
    void startCheck() override;
    void checkHit(float dt) override;

protected:
    friend class ClassPig;  // createRoadObject builds it
    ClassBianBian(int kind, int lane, const engine::Vec2& start);
};
