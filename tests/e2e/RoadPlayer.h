#pragma once
// What a scripted player of a run sees and does, for tests that drive the executable:
// a dump read as a list of nodes (`View`), and `runnerMoves`, the usual decision of a run:
// revive, struggle free, steer to a pickup, dodge what is about to hit. RoadReplay.h plays
// these decisions against the executable.

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace roadplayer {

using nlohmann::json;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

inline Box worldOf(const json& node) {
    const json& w = node["world"];
    return {w["x"].get<double>(), w["y"].get<double>(), w["w"].get<double>(), w["h"].get<double>()};
}

inline std::string tapAtCentre(const Box& box) {
    std::ostringstream tap;
    tap << "tap " << box.x + box.w / 2 << " " << box.y + box.h / 2;
    return tap.str();
}

// One dump, its nodes in tree order.
struct View {
    explicit View(const json& dumped) : dump(dumped) { flatten(dump["scene"]); }
    std::vector<const json*> all(const std::string& type) const {
        std::vector<const json*> found;
        for (const json* node : nodes)
            if (node->value("type", "") == type) found.push_back(node);
        return found;
    }
    const json* first(const std::string& type) const {
        auto found = all(type);
        return found.empty() ? nullptr : found[0];
    }
    // "frame N, boss {...}, runner {...}": where a run stood, for failure messages.
    std::string summary() const {
        std::ostringstream out;
        out << "frame " << dump.value("frame", -1);
        for (const char* type : {"BigBoss", "ClassPerson", "ChestUI"})
            if (const json* node = first(type))
                out << ", " << type << " " << (*node)["state"].dump();
        return out.str();
    }

    const json& dump;
    std::vector<const json*> nodes;

private:
    void flatten(const json& node) {
        nodes.push_back(&node);
        if (!node.contains("children")) return;
        for (const json& child : node["children"])
            flatten(child);
    }
};

// What the player does at one dump.
struct Decision {
    enum class Kind { Wait, Act, Over } kind = Kind::Wait;
    std::vector<std::string> commands;
};

// The revival offer's confirm button, in design units.
constexpr const char* kReviveTap = "tap 140 75";

// Road objects that cost blood or bind the runner when they reach it.
inline bool harmful(const std::string& type) {
    static const std::set<std::string> kinds = {
        "ClassPig",  "SmallBoss", "ClassFences",   "Cobwebs",    "MoveMud", "MoveSand",
        "MoveMagma", "MoveIce",   "ClassBianBian", "AbsorbStar", "BossFire"};
    return kinds.count(type) > 0;
}

// True when a harmful object in `lane` is about to reach the runner's box.
inline bool dangerIn(const View& view, int lane, const Box& runner) {
    for (const json* node : view.nodes) {
        if (!harmful(node->value("type", "")) || !node->contains("state")) continue;
        if ((*node)["state"].value("lane", -1) != lane) continue;
        Box box = worldOf(*node);
        if (box.y < runner.y + runner.h + 120 && box.y + box.h > runner.y) return true;
    }
    return false;
}

// The lane to run to: that of the lowest `pickup` still to come, else away from what is
// about to hit.
inline std::optional<int> targetLane(const View& view, const std::string& pickup, int lane,
                                     const Box& runner) {
    const json* lowest = nullptr;
    for (const json* node : view.all(pickup)) {
        Box box = worldOf(*node);
        if ((*node)["state"]["state"] == "eaten" || box.y + box.h <= runner.y + 10) continue;
        if (!lowest || box.y < worldOf(*lowest).y) lowest = node;
    }
    if (lowest) return (*lowest)["state"]["lane"].get<int>();
    if (!dangerIn(view, lane, runner)) return std::nullopt;
    for (int distance = 1; distance < 5; ++distance)
        for (int other : {lane - distance, lane + distance})
            if (other >= 0 && other < 5 && !dangerIn(view, other, runner)) return other;
    return std::nullopt;
}

// Taps on the struggle button, while it shows, as many as may still be needed (the HUD
// draws the number needed, 5 to 10, at the first tap).
inline std::vector<std::string> struggleTaps(const View& view) {
    const json* hud = view.first("GameInterface");
    int left = 10;
    if (hud && (*hud)["state"]["struggleNeed"].get<int>() > 0)
        left = (*hud)["state"]["struggleNeed"].get<int>() -
               (*hud)["state"]["struggleCount"].get<int>();
    for (const json* node : view.all("ControlButton"))
        if (node->value("picture", "") == "GameInterface/Struggle1.png" &&
            node->value("visible", false))
            return std::vector<std::string>(std::max(left, 1), tapAtCentre(worldOf(*node)));
    return {};
}

// The keys that take the runner from `lane` to `target`: all at once when each key moves
// one lane (a frozen runner needs two left keys a lane), else one key to be looked at.
inline std::vector<std::string> steerKeys(const json& runner, int lane, int target) {
    bool right = target > lane;
    std::string key = right != runner["dizzy"].get<bool>() ? "key right" : "key left";
    if (runner["dizzy"].get<bool>() || runner["skidding"].get<bool>()) return {key};
    int presses = std::abs(target - lane) * (!right && runner["frozen"].get<bool>() ? 2 : 1);
    return std::vector<std::string>(presses, key);
}

// The runner's moves at one dump of a run, heading for the pickups of type `pickup`.
inline std::vector<std::string> runnerMoves(const View& view, const std::string& pickup) {
    const json* person = view.first("ClassPerson");
    if (!person || view.first("ChestUI")) return {};
    const json& runner = (*person)["state"];
    if (runner["dead"].get<bool>()) {
        if (view.first("MsgBox")) return {kReviveTap};
        return {};
    }
    if (runner["held"].get<bool>()) return struggleTaps(view);
    int lane = runner["lane"].get<int>();
    auto target = targetLane(view, pickup, lane, worldOf(*person));
    if (!target || *target == lane) return {};
    return steerKeys(runner, lane, *target);
}

}  // namespace roadplayer
