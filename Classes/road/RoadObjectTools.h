#pragma once
// RoadObjectTools: what the pickups and obstacles of the road share (static operations
// only): their picture, the pickups' bounding-box test against the runner, the eat
// effect and the sound effects. Main thread, inside the frame.

#include <string>

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class ClassPig;

class RoadObjectTools {
public:
    // Adds `picture` to `object` at the centre of its content, and sizes the object's
    // content like the picture.
    static void showPicture(ClassPig* object, engine::Sprite* picture);
    // The pickups' test: a runner is registered and alive, the bounding boxes of the two
    // nodes intersect (no inset) and the object is in the runner's lane.
    static bool touchesPerson(const ClassPig* object);
    // Hides the object's picture, freezes its trip and plays the eat effect over it
    // ("Props/EatPropsEffect%d.png", 3 frames at 0.1 s), after which the object leaves
    // the road.
    static void playEatEffect(ClassPig* object);
    // Plays a sound effect when the setting "IsTurnOnEffect" is on.
    static void playEffect(const std::string& path);
    // The run layer, or null when no run is registered.
    static engine::Node* gameLayer();
};
