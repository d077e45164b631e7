#pragma once
// Small helpers shared by the layout editor's classes (free functions, no state): running
// a retained close call-back, and the check that a typed resource path stays inside the
// game's assets. Main thread only.

#include <string>

namespace engine {
class CallFuncN;
class Node;
}  // namespace engine

namespace EditorTools {

// Runs the call-back once with `node` as its target; nothing when it is null. The
// call-back is kept alive for the call even if it drops the last reference to itself.
void runCallback(engine::CallFuncN* callback, engine::Node* node);

// True when `path` names a file under the resource root: not empty, relative (no leading
// '/'), no ".." component, no backslash and no control character. A typed path is checked
// before anything loads it, so it can never read outside the assets.
bool isSafeResPath(const std::string& path);

}  // namespace EditorTools
