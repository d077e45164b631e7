#include "net/Http.h"

#include <new>

#include "net/DataHandlers.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "net/Loading.h"
#include "frame/MyLog.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

Http* Http::m_instance = nullptr;

namespace {

// Scene and layer tags of the screens that take replies.
constexpr int kFirstPageTag = 0;
constexpr int kGameLoginTag = 1;
constexpr int kGameRegistTag = 2;
constexpr int kPropsHouseTag = 7;
constexpr int kGameSceneTag = 8;

void toDataHandlers(engine::Node*, const std::string& text, const std::string& tag) {
    dataReciveHttpInfo(text, tag);
}

}  // namespace

Http::Http() {
    const ReplyReceiver data = toDataHandlers;
    // The reply table, in the order rows are tried.
    m_replyRoutes = {
        {"Regist", kGameRegistTag, kGameRegistTag, false, nullptr, nullptr},
        {"Login", kGameLoginTag, kGameLoginTag, false, nullptr, nullptr},
        {"Login", kFirstPageTag, kFirstPageTag, false, nullptr, nullptr},
        {"GetPropsList", kAnyScene, -1, true, data, nullptr},
        {"GetScoreList", kAnyScene, -1, true, data, nullptr},
        {"PutScore", kGameSceneTag, kGameSceneTag, false, nullptr, nullptr},
        {"PropsUpgrade", kPropsHouseTag, kPropsHouseTag, false, nullptr, nullptr},
        {"CommitInfo", kAnyScene, -1, true, data, nullptr},
        {"PutScoreForUpblood", kAnyScene, kGameSceneTag, false, nullptr, nullptr},
        {"ChestUpgradeBlood", kAnyScene, kGameSceneTag, false, nullptr, nullptr},
        {"PutScoreForUpRun", kAnyScene, kGameSceneTag, false, nullptr, nullptr},
        {"ChestUpgradeRun", kAnyScene, kGameSceneTag, false, nullptr, nullptr},
    };
    // The failure table. A failed list request falls back to the stored copies; a failed
    // account or upgrade request tells the player; the rest is only logged (an open row
    // that nobody filled included).
    const FailureReceiver dataFailed = [](engine::Node*, const std::string& tag) {
        dataReciveHttpInfo("", tag);
    };
    const FailureReceiver tellPlayer = [](engine::Node*, const std::string&) {
        GameGlobal::getInstance()->showMsg(kLinkFailedMsg);
    };
    m_failureRoutes = {
        {"GetPropsList", kAnyScene, -1, true, nullptr, dataFailed},
        {"GetScoreList", kAnyScene, -1, true, nullptr, dataFailed},
        {"PutScore", kGameSceneTag, kGameSceneTag, false, nullptr, nullptr},
        {"Regist", kAnyScene, -1, true, nullptr, tellPlayer},
        {"Login", kAnyScene, -1, true, nullptr, tellPlayer},
        {"PropsUpgrade", kAnyScene, -1, true, nullptr, tellPlayer},
        // Open for the run scene, should it hand a chest award's failed step to its panel.
        {"PutScoreForUpblood", kAnyScene, kGameSceneTag, false, nullptr, nullptr},
        {"ChestUpgradeBlood", kAnyScene, kGameSceneTag, false, nullptr, nullptr},
        {"PutScoreForUpRun", kAnyScene, kGameSceneTag, false, nullptr, nullptr},
        {"ChestUpgradeRun", kAnyScene, kGameSceneTag, false, nullptr, nullptr},
    };
}

Http* Http::getInstance() {
    if (!m_instance) {
        m_instance = new (std::nothrow) Http();
        if (m_instance && !m_instance->init()) {
            m_instance->release();
            m_instance = nullptr;
        }
    }
    return m_instance;
}

void Http::destroyInstance() {
    if (m_instance) m_instance->release();
    m_instance = nullptr;
}

bool Http::send(const std::string& url, int type, const std::string& tag,
                const std::string& params) {
    MyLog("in Http::send");
    if ((type != kGet && type != kPost) || url.empty() || tag.empty()) {
        engine::log("Http::send: refused a request (type %d, tag \"%s\"): %s", type, tag.c_str(),
                    url.empty()   ? "no URL"
                    : tag.empty() ? "no tag"
                                  : "unknown request type");
        return false;
    }
    Loading::create();

    engine::HttpRequest request;
    request.url = url;
    request.type = type == kPost ? engine::HttpRequest::Type::Post : engine::HttpRequest::Type::Get;
    if (type == kPost) request.body = params;
    request.tag = tag;
    engine::RefPtr<Http> self(this);
    request.callback = [self](const engine::HttpResponse& reply) {
        self->recive(self.get(), &reply);
    };

    engine::HttpClient& client = engine::HttpClient::getInstance();
    const GameConfig& config = GameConfig::getInstance();
    if (client.connectTimeout() != config.httpConnectTimeout ||
        client.totalTimeout() != config.httpTotalTimeout) {
        client.setTimeouts(config.httpConnectTimeout, config.httpTotalTimeout);
    }
    client.send(std::move(request));
    MyLog("in Http::send end");
    return true;
}

void Http::recive(engine::Node* sender, const engine::HttpResponse* reply) {
    (void)sender;
    MyLog("in Http::recive");
    if (!reply) return;
    const std::string line =
        "Code: " + std::to_string(reply->responseCode) + ", tag = " + reply->tag;
    engine::log("%s", line.c_str());

    if (engine::Scene* scene = engine::Director::getInstance().getRunningScene()) {
        if (engine::Node* overlay = scene->getChildByTag(Loading::kTag))
            overlay->removeFromParent();
    }

    if (!reply->succeed) {
        engine::log("reponse failed");
        engine::log("error buffer: %s", reply->errorBuffer.c_str());
        routeFailure(reply->tag);
        return;
    }
    engine::log("httpinfo = %s", reply->body.c_str());
    route(reply->tag, reply->body);
    MyLog("in Http::recive end");
}

bool Http::matches(const Route& row, const std::string& tag, engine::Node* scene) {
    if (row.tag != tag) return false;
    if (row.sceneTag != kAnyScene && (!scene || scene->getTag() != row.sceneTag)) return false;
    return row.layerTag < 0 || (scene && scene->getChildByTag(row.layerTag));
}

void Http::route(const std::string& tag, const std::string& text) {
    engine::Node* scene = engine::Director::getInstance().getRunningScene();
    for (const Route& row : m_replyRoutes) {
        if (!matches(row, tag, scene)) continue;
        if (!row.onReply) break;
        // A copy: the receiver may register receivers or replace the scene.
        ReplyReceiver receiver = row.onReply;
        engine::RefPtr<engine::Node> layer(row.layerTag < 0 ? nullptr
                                                            : scene->getChildByTag(row.layerTag));
        receiver(layer.get(), text, tag);
        return;
    }
    engine::log("Http: reply \"%s\" dropped: nobody takes it in scene %d", tag.c_str(),
                scene ? scene->getTag() : engine::kInvalidTag);
}

void Http::routeFailure(const std::string& tag) {
    engine::Node* scene = engine::Director::getInstance().getRunningScene();
    for (const Route& row : m_failureRoutes) {
        if (!matches(row, tag, scene)) continue;
        if (!row.onFailure) break;
        FailureReceiver receiver = row.onFailure;
        engine::RefPtr<engine::Node> layer(row.layerTag < 0 ? nullptr
                                                            : scene->getChildByTag(row.layerTag));
        receiver(layer.get(), tag);
        return;
    }
}

Http::Route* Http::findRow(std::vector<Route>& table, const std::string& tag, int sceneTag) {
    for (Route& row : table) {
        if (row.tag == tag && row.sceneTag == sceneTag) return &row;
    }
    return nullptr;
}

bool Http::setReceiver(const std::string& tag, int sceneTag, ReplyReceiver receiver) {
    Route* row = findRow(m_replyRoutes, tag, sceneTag);
    if (!row || row->fixed) {
        engine::log("Http::setReceiver: no open row for \"%s\" in scene %d", tag.c_str(), sceneTag);
        return false;
    }
    row->onReply = std::move(receiver);
    return true;
}

bool Http::setFailureReceiver(const std::string& tag, int sceneTag, FailureReceiver receiver) {
    Route* row = findRow(m_failureRoutes, tag, sceneTag);
    if (!row || row->fixed) {
        engine::log("Http::setFailureReceiver: no open row for \"%s\" in scene %d", tag.c_str(),
                    sceneTag);
        return false;
    }
    row->onFailure = std::move(receiver);
    return true;
}

void Http::logWrongLayer(const std::string& tag) {
    engine::log("Http: reply \"%s\" dropped: the layer that should take it is another screen",
                tag.c_str());
}
