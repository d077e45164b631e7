/*
 * Sends tagged server requests and brings each answer back to one receiver. The constructor builds
 * two tables, one for replies and one for failures, and screens later fill their open rows through
 * the setters. A request runs from send, which puts up the overlay, through the HTTP client's
 * callback into recive, which takes one overlay down and calls route. There the first row that
 * fits the tag and the scene running at that moment decides, so a reply can land in another scene
 * than the one that asked.
 */
#include "net/Http.h"

#include <new>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "frame/GameConfig.h"
#include "frame/GameGlobal.h"
#include "frame/MyLog.h"
#include "frame/Tags.h"
#include "net/DataHandlers.h"
#include "net/Loading.h"

Http* Http::m_instance = nullptr;

// Both tables get their full set of rows here, and the setters only fill rows in. A tag may have
// several rows told apart by scene: a kLogin reply goes to the second row under kGameLogin and to
// the third under kFirstPage. Rows with kAnyScene and layer kGameScene still need a child with
// that layer tag in the running scene.
Http::Http() {
    using namespace SceneTag;
    using namespace RequestTag;
    // The login log's reply is read by nobody, by design: the server has stored the record
    // once it answers, and the game goes on either way. Its row takes the reply silently,
    // so that the "dropped" line stays for replies that somebody should have taken.
    const ReplyReceiver unwanted = [](engine::Node*, const std::string&, const std::string&) {};
    // The reply table, in the order rows are tried; the data handlers' rows follow.
    m_replyRoutes = {
        {kRegist, kGameRegist, kGameRegist, false, nullptr, nullptr},
        {kLogin, kGameLogin, kGameLogin, false, nullptr, nullptr},
        {kLogin, kFirstPage, kFirstPage, false, nullptr, nullptr},
        {kPutScore, kGameScene, kGameScene, false, nullptr, nullptr},
        {kPropsUpgrade, kPropsHouse, kPropsHouse, false, nullptr, nullptr},
        {kPutScoreForUpblood, kAnyScene, kGameScene, false, nullptr, nullptr},
        {kChestUpgradeBlood, kAnyScene, kGameScene, false, nullptr, nullptr},
        {kPutScoreForUpRun, kAnyScene, kGameScene, false, nullptr, nullptr},
        {kChestUpgradeRun, kAnyScene, kGameScene, false, nullptr, nullptr},
        {kRecordLogin, kAnyScene, -1, true, unwanted, nullptr},
    };
    // The failure table. A failed list request falls back to the stored copies (the data
    // handlers' rows below); a failed account or upgrade request tells the player; the
    // rest is only logged (an open row that nobody filled included).
    const FailureReceiver tellPlayer = [](engine::Node*, const std::string&) {
        GameGlobal::getInstance()->showMsg(kLinkFailedMsg);
    };
    m_failureRoutes = {
        {kPutScore, kGameScene, kGameScene, false, nullptr, nullptr},
        {kRegist, kAnyScene, -1, true, nullptr, tellPlayer},
        {kLogin, kAnyScene, -1, true, nullptr, tellPlayer},
        {kPropsUpgrade, kAnyScene, -1, true, nullptr, tellPlayer},
        // Open for the run scene, should it hand a chest award's failed step to its panel.
        {kPutScoreForUpblood, kAnyScene, kGameScene, false, nullptr, nullptr},
        {kChestUpgradeBlood, kAnyScene, kGameScene, false, nullptr, nullptr},
        {kPutScoreForUpRun, kAnyScene, kGameScene, false, nullptr, nullptr},
        {kChestUpgradeRun, kAnyScene, kGameScene, false, nullptr, nullptr},
    };
    for (const DataRoute& data : dataRoutes()) {
        // The handler's pointer is copied out so that the stored lambdas hold it by value and do
        // not depend on the loop's reference.
        void (*handle)(const std::string&) = data.onReply;
        m_replyRoutes.push_back(
            {data.tag, kAnyScene, -1, true,
             [handle](engine::Node*, const std::string& text, const std::string&) { handle(text); },
             nullptr});
        // Without a failure row, a failed request with this tag ends in route's log line and its
        // handler is not called.
        if (!data.takesFailure) continue;
        m_failureRoutes.push_back({data.tag, kAnyScene, -1, true, nullptr,
                                   [handle](engine::Node*, const std::string&) { handle(""); }});
    }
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
    // Checked before the overlay goes up: a refused request gets no callback, so nothing would
    // take the overlay down again.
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
    // The callback owns a reference, so destroyInstance during a request leaves the object and its
    // tables alive until the callback is released.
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
    engine::logDebug("%s", line.c_str());

    // The overlay goes before routing, because the receiver may replace the scene or send a new
    // request with an overlay of its own.
    if (engine::Scene* scene = engine::Director::getInstance().getRunningScene()) {
        if (engine::Node* overlay = scene->getChildByTag(NodeTag::kLoading))
            overlay->removeFromParent();
    }

    if (!reply->succeed) {
        engine::logDebug("reponse failed");
        engine::logDebug("error buffer: %s", reply->errorBuffer.c_str());
        // Null marks a failure. A successful reply with an empty body still passes a valid pointer
        // and is looked up in the reply table.
        route(reply->tag, nullptr);
        return;
    }
    // The body carries account data and stored values: its size only.
    engine::logDebug("httpinfo: %zu bytes", reply->body.size());
    route(reply->tag, &reply->body);
    MyLog("in Http::recive end");
}

// With no running scene, only a row with kAnyScene and a negative layer tag can match, as the
// fixed rows have.
bool Http::matches(const Route& row, const std::string& tag, engine::Node* scene) {
    if (row.tag != tag) return false;
    if (row.sceneTag != kAnyScene && (!scene || scene->getTag() != row.sceneTag)) return false;
    return row.layerTag < 0 || (scene && scene->getChildByTag(row.layerTag));
}

void Http::route(const std::string& tag, const std::string* text) {
    engine::Node* scene = engine::Director::getInstance().getRunningScene();
    for (const Route& row : text ? m_replyRoutes : m_failureRoutes) {
        if (!matches(row, tag, scene)) continue;
        // An empty row ends the search instead of letting a later row take the message; control
        // falls to the log line below.
        if (text ? !row.onReply : !row.onFailure) break;
        // A copy: the receiver may register receivers or replace the scene.
        const Route chosen = row;
        // The reference keeps the layer alive through the call even if the receiver removes it or
        // replaces the scene. A row with a layer tag has matched only if the scene exists, so
        // scene is not null here.
        engine::RefPtr<engine::Node> layer(row.layerTag < 0 ? nullptr
                                                            : scene->getChildByTag(row.layerTag));
        if (text)
            chosen.onReply(layer.get(), *text, tag);
        else
            chosen.onFailure(layer.get(), tag);
        return;
    }
    engine::log("Http: %s \"%s\" dropped: nobody takes it in scene %d",
                text ? "reply" : "failure of", tag.c_str(),
                scene ? scene->getTag() : engine::kInvalidTag);
}

// The scene tag is compared exactly and kAnyScene is no wildcard here: the kPutScoreForUpblood row
// is found with kAnyScene, but not with kGameScene. The pointer stays valid because the tables do
// not grow after construction.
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
    // An empty function is accepted too and makes the row unfilled again, so its replies are
    // dropped and logged.
    row->onReply = std::move(receiver);
    return true;
}

// Rows here differ from the reply table: kLogin has open reply rows for two scenes, but its single
// failure row is fixed, so a screen cannot take that failure over.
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

// Reached from asScreen when a layer with the right tag turns out not to be of the screen type
// given at registration.
void Http::logWrongLayer(const std::string& tag) {
    engine::log("Http: reply \"%s\" dropped: the layer that should take it is another screen",
                tag.c_str());
}
