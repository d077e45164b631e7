#include "frontend/Dump.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/NodeState.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"
#include "frontend/NodeQuery.h"

namespace frontend {
namespace {

using nlohmann::json;

// What the node says of its game state (a road object, the runner, the HUD, ...).
json stateJson(const engine::Node& node) {
    engine::NodeState state;
    node.describeState(state);
    if (state.empty()) return nullptr;
    json object = json::object();
    // A named reference, not a structured binding: clang 14 (the fuzz preset) cannot
    // capture those in a lambda.
    for (const engine::NodeState::Field& field : state.fields()) {
        const std::string& key = field.first;
        std::visit([&](const auto& v) { object[key] = v; }, field.second);
    }
    return object;
}

// The node's content rectangle in the scene: design units, origin bottom left, y up;
// the smallest upright box around it when the node or an ancestor is rotated. The
// script's `press` touches its centre.
json worldJson(const engine::Node& node) {
    engine::Rect box = worldBox(node);
    return {
        {"x", box.getMinX()}, {"y", box.getMinY()}, {"w", box.size.width}, {"h", box.size.height}};
}

json nodeJson(const engine::Node& node) {
    json children = json::array();
    for (const engine::Node* child : node.getChildren())
        children.push_back(nodeJson(*child));
    const engine::Size& size = node.getContentSize();
    json object = {
        {"type", node.getTypeName()},
        {"tag", node.getTag()},
        {"z", node.getZOrder()},
        {"x", node.getPositionX()},
        {"y", node.getPositionY()},
        {"w", size.width},
        {"h", size.height},
        {"anchor", {node.getAnchorPoint().x, node.getAnchorPoint().y}},
        {"scale", node.getScaleX()},
        {"scaleY", node.getScaleY()},
        {"rotation", node.getRotation()},
        {"visible", node.isVisible()},
        {"opacity", node.getOpacity()},
        {"user", node.getUserValue()},
        {"picture", node.getPictureName()},
        {"text", node.getDisplayText()},
        {"world", worldJson(node)},
        {"children", std::move(children)},
    };
    if (json state = stateJson(node); !state.is_null()) object["state"] = std::move(state);
    return object;
}

json playerJson(const PlayerInfo& player) {
    return {{"id", player.id},     {"name", player.name},   {"curpoints", player.curpoints},
            {"gold", player.gold}, {"score", player.score}, {"resurrection", player.resurrection}};
}

json propsJson(const std::vector<PropsInfo>& props) {
    json list = json::array();
    for (const PropsInfo& p : props) {
        list.push_back({{"id", p.id},
                        {"name", p.name},
                        {"level", p.level},
                        {"upgradeBase", p.upgradeBase},
                        {"upgradeStep", p.upgradeStep},
                        {"gold", p.gold},
                        {"content", p.content},
                        {"initLevel", p.initLevel},
                        {"maxLevel", p.maxLevel}});
    }
    return list;
}

json globalJson() {
    const GameGlobal& global = *GameGlobal::getInstance();
    json ranking = json::array();
    for (const RankingInfo& row : global.m_rankingList)
        ranking.push_back(
            {{"name", row.name}, {"score", row.score}, {"rank", row.rank}, {"award", row.award}});
    return {
        {"isOnline", global.m_isOnline},
        {"player", playerJson(global.m_playerInfo)},
        {"runLevel", global.m_runLevel},
        {"runBones", global.m_runBones},
        {"runChests", global.m_runChests},
        {"upgradeCost", global.m_upgradeCost},
        {"propsListLoaded", global.m_propsListLoaded},
        {"scoreListLoaded", global.m_scoreListLoaded},
        {"props", propsJson(global.m_propsList)},
        {"ranking", std::move(ranking)},
    };
}

json settingsJson() {
    json settings = json::object();
    for (const auto& [key, value] : engine::UserDefault::getInstance().entries())
        settings[key] = value;
    return settings;
}

}  // namespace

std::string dumpState() {
    auto& director = engine::Director::getInstance();
    engine::Scene* scene = director.getRunningScene();
    json state = {
        {"frame", director.getTotalFrames()},
        {"time", director.getTotalTime()},
        {"window", {{"w", director.getWinSize().width}, {"h", director.getWinSize().height}}},
        {"scene", scene ? nodeJson(*scene) : json(nullptr)},
        {"global", globalJson()},
        {"settings", settingsJson()},
        {"audio", engine::AudioEngine::getInstance().recentCalls()},
    };
    // Texts reach the dump as raw bytes (the settings store keeps values that are not
    // UTF-8, a label may show such a value); the JSON writer would refuse them and end the
    // process, so bytes that are not UTF-8 are written as U+FFFD instead.
    return state.dump(2, ' ', false, json::error_handler_t::replace);
}

bool writeDump(const std::string& path, std::string* error) {
    std::string text = dumpState();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << text << '\n';
    if (!out) {
        *error = "cannot write the dump to " + path;
        return false;
    }
    return true;
}

}  // namespace frontend
