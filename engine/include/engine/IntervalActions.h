#pragma once
// Actions with a duration (seconds): moves, scales, rotations, Bézier paths, fades and
// delays. Sequence, Spawn, Repeat, RepeatForever and the sine eases are in
// CompositeActions.h (included here). Made by create(), autoreleased, run with
// Node::runAction. Positions in design units of the parent's space, angles in degrees
// clockwise. A null or negative duration counts as 0 (the action ends on its first step).

#include <cstdint>

#include "engine/Action.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float seconds);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Seconds since the start.
    float getElapsed() const { return static_cast<float>(m_elapsed); }

protected:
    double m_elapsed = 0;
    bool m_done = false;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, const Vec2& delta);
    bool init(float seconds, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float seconds, const Vec2& position);
    bool init(float seconds, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    Vec2 m_end;
};

// Scale factors multiply (By) or replace (To) the start scale.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    bool init(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1, m_endY = 1;
    float m_startX = 1, m_startY = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float seconds, float scale);
    static ScaleBy* create(float seconds, float scaleX, float scaleY);
    bool init(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

private:
    float m_byX = 1, m_byY = 1;
};

// RotateTo turns the shorter way (at most 180 degrees).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float seconds, float degrees);
    bool init(float seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_end = 0;
    float m_start = 0;
    float m_delta = 0;
};

class RotateBy : public RotateTo {
public:
    static RotateBy* create(float seconds, float degrees);
    bool init(float seconds, float degrees);
    void startWithTarget(Node* target) override;
};

// A cubic Bézier from the start position through two control points to an end point.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The points are relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float seconds, const BezierConfig& config);
    bool init(float seconds, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig m_config;
    Vec2 m_start;
};

// The points are absolute (the parent's space).
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float seconds, const BezierConfig& config);
    bool init(float seconds, const BezierConfig& config);
    void startWithTarget(Node* target) override;

private:
    BezierConfig m_absolute;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, std::uint8_t opacity);
    bool init(float seconds, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::uint8_t m_end = 255;
    std::uint8_t m_start = 255;
};

// To opacity 255 / 0.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
};
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
};

// Waits; changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
    bool init(float seconds) { return initWithDuration(seconds); }
    void update(float t) override { (void)t; }
};

}  // namespace engine

#include "engine/CompositeActions.h"
