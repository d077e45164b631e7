#pragma once
// Helpers for short-lived effect nodes (static operations only).

namespace engine {
class Node;
}

class ParticleTools {
public:
    // Runs on `node`: wait `delay` seconds, then remove it from its parent (its actions
    // and timers stop). Null nodes are ignored.
    static void RemoveSelf(engine::Node* node, float delay);
};
