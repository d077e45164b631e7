#pragma once
// The one channel of every request to the game server. send() covers the running scene
// with a loading overlay (Loading) and hands the request to the engine's HTTP client;
// recive() runs on the main thread when the reply comes (the Director delivers replies at
// the start of a frame), removes one overlay from the running scene and passes the reply
// text, or the failure, to the receiver chosen by the request's tag and by the tag of the
// scene running then (tags: frame/Tags.h). A singleton node built on first use; every request in
// flight holds a reference to it until it is answered. Main thread only.
//
// Routing: a fixed table, first matching row wins; a row names a tag, the scene tag it
// needs (or any scene) and, for a screen, the tag of the layer in the running scene that
// takes the reply. The data handlers' rows are filled here. A screen's row is filled by
// the screen itself, when it is created, with setReceiver (the row stays empty until then,
// and a reply for an empty row is dropped like an unmatched one; both are logged):
//
//   Http::getInstance()->setReceiver<GameLogin>(RequestTag::kLogin, SceneTag::kGameLogin,
//                                               &GameLogin::reciveHttpInfo);
//   Http::getInstance()->setFailureReceiver<GameScene>(
//       RequestTag::kPutScore, SceneTag::kGameScene, &GameScene::reciveHttpInfoFailed);
//
// The reply of the login log ("recordLogin") is wanted by nobody: a fixed row takes it
// without a word, so the "dropped" line means a receiver was missing. Its failure is
// logged like any other that no row takes.
//
// Requests go out as given: the caller builds the URL and body (ServerApi encodes every
// value). The HTTP client's time-outs follow GameConfig (seconds) at every send.

#include <functional>
#include <string>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/Node.h"

class Http : public engine::Node {
public:
    // Request types of send().
    static constexpr int kGet = 0;
    static constexpr int kPost = 1;
    // A row that matches whatever scene runs.
    static constexpr int kAnyScene = -1;
    // The message of a failed login, registration or prop upgrade.
    static constexpr const char* kLinkFailedMsg = "链接失败， 请检查网络";

    // Called with the layer that takes the reply (null for the data handlers' rows), the
    // reply text and the request's tag.
    using ReplyReceiver =
        std::function<void(engine::Node* layer, const std::string& text, const std::string& tag)>;
    using FailureReceiver = std::function<void(engine::Node* layer, const std::string& tag)>;

    static Http* getInstance();
    // Drops the singleton; requests in flight keep the old one alive until answered.
    static void destroyInstance();

    // Sends a request: a new loading overlay on the running scene, then the request to the
    // HTTP client with recive() as its callback. `type` is kGet (the parameters are already
    // in `url`; `params` is ignored) or kPost (`params` is the body, byte for byte). False,
    // logged, with no overlay and nothing sent, for another type or an empty URL or tag.
    bool send(const std::string& url, int type, const std::string& tag, const std::string& params);

    // The reply callback: does nothing without a reply.
    void recive(engine::Node* sender, const engine::HttpResponse* reply);

    // Fills the reply receiver / failure receiver of the row (tag, sceneTag); a new call
    // replaces the old one. False (logged) when the table has no such row; the data
    // handlers' rows cannot be replaced.
    bool setReceiver(const std::string& tag, int sceneTag, ReplyReceiver receiver);
    bool setFailureReceiver(const std::string& tag, int sceneTag, FailureReceiver receiver);

    // The same for a screen's member: the layer is checked to be a `Screen` first (a reply
    // that finds another kind of layer there is logged and dropped).
    template <typename Screen>
    bool setReceiver(const std::string& tag, int sceneTag,
                     void (Screen::*method)(const std::string& text)) {
        return setReceiver(
            tag, sceneTag,
            [method](engine::Node* layer, const std::string& text, const std::string& replyTag) {
                if (auto* screen = asScreen<Screen>(layer, replyTag)) (screen->*method)(text);
            });
    }
    template <typename Screen>
    bool setReceiver(const std::string& tag, int sceneTag,
                     void (Screen::*method)(const std::string& text, const std::string& tag)) {
        return setReceiver(
            tag, sceneTag,
            [method](engine::Node* layer, const std::string& text, const std::string& replyTag) {
                if (auto* screen = asScreen<Screen>(layer, replyTag))
                    (screen->*method)(text, replyTag);
            });
    }
    template <typename Screen>
    bool setFailureReceiver(const std::string& tag, int sceneTag,
                            void (Screen::*method)(const std::string& tag)) {
        return setFailureReceiver(tag, sceneTag,
                                  [method](engine::Node* layer, const std::string& replyTag) {
                                      if (auto* screen = asScreen<Screen>(layer, replyTag))
                                          (screen->*method)(replyTag);
                                  });
    }

    static Http* m_instance;

protected:
    Http();
    ~Http() override = default;

private:
    // One row of the routing table. layerTag < 0: the receiver takes no layer; otherwise
    // the row matches only while the running scene holds a child with that tag.
    struct Route {
        std::string tag;
        int sceneTag = kAnyScene;
        int layerTag = -1;
        bool fixed = false;  // filled here; screens cannot replace it
        ReplyReceiver onReply;
        FailureReceiver onFailure;
    };

    static bool matches(const Route& route, const std::string& tag, engine::Node* scene);
    Route* findRow(std::vector<Route>& table, const std::string& tag, int sceneTag);
    // The one routing path: the reply text, or the failure (null text), goes to the first
    // row of its table that matches the tag and the running scene; logged when none does.
    void route(const std::string& tag, const std::string* text);

    template <typename Screen>
    static Screen* asScreen(engine::Node* layer, const std::string& tag) {
        auto* screen = dynamic_cast<Screen*>(layer);
        if (!screen) logWrongLayer(tag);
        return screen;
    }
    static void logWrongLayer(const std::string& tag);

    std::vector<Route> m_replyRoutes;
    std::vector<Route> m_failureRoutes;
};
