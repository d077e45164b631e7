/*
 * Finds visible nodes in a scene tree by type, tag, picture or text, and turns a query with
 * exactly one match into a point to press. pressPoint() takes the running scene, has findNodes()
 * walk it through collect(), and then measures the single match with worldBox(). A refusal fills
 * the reason with words built by the small text helpers at the top, and nothing is kept between
 * calls.
 */
#include "frontend/NodeQuery.h"

#include <cmath>
#include <cstdio>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace frontend {
namespace {

// Names shown in a message when several nodes match.
constexpr std::size_t kMatchesNamed = 5;

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string number(float value) {
    // Rounds to one decimal before printing, and %g drops a trailing zero: 12.34 becomes 123.4,
    // then 123, and prints as 12.3, while 40 prints as 40.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(std::round(value * 10) / 10));
    return text;
}

std::string placeOf(const engine::Node& node) {
    engine::Rect box = worldBox(node);
    return node.getTypeName() + " at (" + number(box.getMidX()) + ", " + number(box.getMidY()) +
           ")";
}

// Appends the innermost matches under `node`; true when the subtree held any.
bool collect(const engine::Node& node, const NodeQuery& query,
             std::vector<const engine::Node*>* found) {
    if (!node.isVisible()) return false;
    bool inner = false;
    // The recursive call stands left of || so that it runs for each child. The other way round,
    // the first match would hide its later siblings, and an ambiguous query would look like a
    // single match.
    for (const engine::Node* child : node.getChildren())
        inner = collect(*child, query, found) || inner;
    // A match further down suppresses this node, which is why the node itself is tested after its
    // children.
    if (inner) return true;
    if (!query.matches(node)) return false;
    found->push_back(&node);
    return true;
}

std::string several(const std::vector<const engine::Node*>& found) {
    std::string names;
    for (std::size_t i = 0; i < found.size() && i < kMatchesNamed; ++i)
        names += (i ? ", " : "") + placeOf(*found[i]);
    if (found.size() > kMatchesNamed) names += ", ...";
    return std::to_string(found.size()) + " visible nodes match (" + names +
           "); name more of type, tag, picture, text to tell them apart";
}

}  // namespace

bool NodeQuery::matches(const engine::Node& node) const {
    // A field left unset puts no condition on the node, so a query with no field set matches
    // whatever it is given.
    return (!type || node.getTypeName() == *type) && (!tag || node.getTag() == *tag) &&
           (!picture || node.getPictureName() == *picture) &&
           (!text || node.getDisplayText() == *text);
}

std::string NodeQuery::describe() const {
    std::string out;
    auto add = [&out](const char* key, const std::string& value) {
        out += (out.empty() ? "" : " ") + std::string(key) + " " + value;
    };
    if (type) add("type", *type);
    if (tag) add("tag", std::to_string(*tag));
    if (picture) add("picture", *picture);
    if (text) add("text", quoted(*text));
    return out;
}

engine::Rect worldBox(const engine::Node& node) {
    const engine::Size& size = node.getContentSize();
    return node.nodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

std::vector<const engine::Node*> findNodes(const engine::Node& root, const NodeQuery& query) {
    std::vector<const engine::Node*> found;
    collect(root, query, &found);
    return found;
}

std::optional<engine::Vec2> pressPoint(const NodeQuery& query, std::string* reason) {
    auto& director = engine::Director::getInstance();
    const engine::Scene* scene = director.getRunningScene();
    if (!scene) {
        *reason = "no scene is running";
        return std::nullopt;
    }
    std::vector<const engine::Node*> found = findNodes(*scene, query);
    if (found.size() != 1) {
        *reason = found.empty() ? "no visible node matches" : several(found);
        return std::nullopt;
    }
    const engine::Rect box = worldBox(*found[0]);
    if (box.size.width <= 0 || box.size.height <= 0) {
        *reason = "the " + placeOf(*found[0]) + " has no size to press";
        return std::nullopt;
    }
    // The centre alone decides: a node partly outside the window can still be pressed while its
    // centre is inside.
    const engine::Vec2 centre(box.getMidX(), box.getMidY());
    const engine::Size win = director.getWinSize();
    if (!engine::Rect(0, 0, win.width, win.height).containsPoint(centre)) {
        *reason = "the " + placeOf(*found[0]) + " lies outside the window";
        return std::nullopt;
    }
    return centre;
}

}  // namespace frontend
