#pragma once
// Finding a node of the running scene the way the automation dump shows it: by its type
// (class name), tag, picture or text, any of them together. The script's `press` uses it
// to touch the centre of the node's `world` box, so that a script names what the player
// presses instead of where it stands. Main thread, between Director frames.

#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Node;
}

namespace frontend {

struct NodeQuery {
    std::optional<std::string> type;  // "ControlButton", as the dump's "type"
    std::optional<int> tag;
    std::optional<std::string> picture;  // "PropsHouseBtn1.png", as the dump's "picture"
    std::optional<std::string> text;     // "300", as the dump's "text"

    bool empty() const { return !type && !tag && !picture && !text; }
    bool matches(const engine::Node& node) const;
    // As written in a script: `type ControlButton tag 3`, texts quoted.
    std::string describe() const;
};

// The node's content rectangle in the scene (design units, origin bottom left): the
// dump's "world" box.
engine::Rect worldBox(const engine::Node& node);

// The visible nodes under `root` (itself included) that match, in drawing order. A node
// counts as visible when it and all its ancestors are. When a match holds other matches
// (a button and the picture that draws it, a scene tagged like the button on it), only
// the innermost ones count: they are what the player sees and presses.
std::vector<const engine::Node*> findNodes(const engine::Node& root, const NodeQuery& query);

// The point a press of the query touches in the running scene, or the reason there is
// none: no match, several matches (each named with its place), a node without size or
// with its centre outside the window.
std::optional<engine::Vec2> pressPoint(const NodeQuery& query, std::string* reason);

}  // namespace frontend
