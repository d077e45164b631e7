/*
 * Runs a call-back through its whole life in one go, and judges typed paths by their text alone.
 */
#include "editor/EditorTools.h"

#include "engine/InstantActions.h"
#include "engine/Ref.h"

namespace EditorTools {

void runCallback(engine::CallFuncN* callback, engine::Node* node) {
    if (!callback) return;
    engine::RefPtr<engine::CallFuncN> keep(callback);
    callback->startWithTarget(node);
    callback->update(1);
    callback->stop();
}

bool isSafeResPath(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    std::size_t start = 0;
    // A part is refused only when it is exactly "..": "a/.." fails at its second part, "a..b"
    // passes.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace EditorTools
