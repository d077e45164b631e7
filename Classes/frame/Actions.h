#pragma once
// Ready-made actions that the game runs on its nodes (static operations only). Each
// returns a new autoreleased action for Node::runAction; durations are in seconds,
// distances in design units, angles in degrees clockwise.

#include <string>

namespace engine {
class ActionInterval;
class FiniteTimeAction;
}  // namespace engine

class Actions {
public:
    // A frame animation over the pictures `format` filled with 1 ... n (the frame number
    // replaces the first "%d"; nothing else in the pattern is interpreted), `delay`
    // seconds each, every frame sized like the first picture; played once and ending on
    // the last picture, then removing the node when `removeSelf` is true. Wrap it in
    // RepeatForever for a loop. Null when n < 1.
    static engine::ActionInterval* FrameAnimation(const std::string& format, int n, float delay,
                                                  bool removeSelf);
    // Rotates by `angle` in `duration`, then removes the node when `remove` is true.
    static engine::ActionInterval* RotationAndRemoveself(float duration, float angle, bool remove);
    // Scales by `factor` in `duration`, then back in as long again.
    static engine::ActionInterval* BigAndSmall(float duration, float factor);
    // `times` x (rotate by angle, back, by -angle, back), each step `duration`.
    static engine::ActionInterval* ShakeAction(float duration, float angle, int times);
    // Moves up by dy in `duration`, then back.
    static engine::ActionInterval* UpAndDown(float duration, float dy);
    // Moves by (0, dy) in `duration`, then removes the node.
    static engine::ActionInterval* moveByDown(float duration, float dy);
};
