#pragma once
// RoadObjectTools: what the pickups and obstacles of the road share (static operations
// only): the pickups' bounding-box test against the runner, the eat effect and the run
// layer. Main thread, inside the frame.

namespace engine {
class Node;
}

class ClassPig;

class RoadObjectTools {
public:
    // The pickups' test: a runner is registered and alive, the bounding boxes of the two
    // nodes intersect (no inset) and the object is in the runner's lane.
    static bool touchesPerson(const ClassPig* object);
    // Hides the object's picture, freezes its trip and plays the eat effect over it
    // ("Props/EatPropsEffect%d.png", 3 frames at 0.1 s), after which the object leaves
    // the road.
    static void playEatEffect(ClassPig* object);
    // The run layer, or null when no run is registered.
    static engine::Node* gameLayer();
};
