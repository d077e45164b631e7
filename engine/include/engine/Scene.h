#pragma once
// Scene: the root of a tree the Director runs. It fills the window (content size = the
// Director's window size when created) and places its origin at its position (ignore
// anchor on). The Director owns the running scene and the scenes pushed under it; game
// screens wrap their layer in a scene of their own.

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace engine
