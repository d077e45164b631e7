#pragma once
// The automation dump: the running scene's tree and the game's state as one JSON text,
// for tests outside the process. Its format is a contract: extend it, never rename.
//   {"frame", "time", "window": {"w", "h"}, "scene": NODE, "global": {...},
//    "settings": {...}, "audio": [...recent calls...]}
//   NODE = {"type", "tag", "z", "x", "y", "w", "h", "anchor", "scale", "scaleY",
//           "rotation", "visible", "opacity", "user", "picture", "text",
//           "world": {"x", "y", "w", "h"}, "children": [...], "state": {...}}
//   ("state" only on nodes with game state: the runner, road objects, the HUD, ...)
// Every field, its units and its frame: docs/dump.md. "world" is the node's box in the
// scene (design units, origin bottom left), so a client can tap a node without composing
// its parents' transforms.

#include <string>

namespace frontend {

std::string dumpState();
// Writes dumpState() to a file; false with a reason on failure.
bool writeDump(const std::string& path, std::string* error);

}  // namespace frontend
