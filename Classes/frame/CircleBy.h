#pragma once
// A timed action that carries a node round a circle, clockwise from the top, turning the
// node with it. The motion is counted in frames, not in time: each step advances by one
// step angle, chosen at start so that one full turn takes `duration` at the Director's
// nominal frame interval. Made by create(), run with Node::runAction; stepped by the
// ActionManager after the timers of each frame.

#include "engine/IntervalActions.h"

class CircleBy : public engine::ActionInterval {
public:
    // duration: seconds for one turn; centre: design units in the parent's space; radius:
    // design units.
    static CircleBy* create(float duration, const engine::Vec2& centre, float radius);
    bool init(float duration, const engine::Vec2& centre, float radius);

    void startWithTarget(engine::Node* target) override;
    // Ignores t: every call is one frame further round.
    void update(float t) override;

    float getStepAngle() const { return m_stepAngle; }  // radians per frame

private:
    engine::Vec2 m_centre;
    float m_radius = 0;
    float m_stepAngle = 0;
    int m_counter = 1;
};
