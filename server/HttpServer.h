#pragma once
// The HTTP front of the game server on libmicrohttpd: a pool of worker threads, each
// polling its connections (epoll where available), with bounded memory per connection, a
// connection limit (in all and per client address), an idle time-out and a deadline for
// each request head (ConnectionWatch). Connections are kept alive for a bounded number of
// requests; pipelined requests are answered in order. It reads each request (refusing
// unknown paths, wrong methods and oversized bodies as early as possible), decodes the
// query or form body, hands it to the GameService and writes the reply. Owned by main() or
// a test; the daemon runs from start() until stop() or destruction. stop() drains: it
// stops accepting, lets the requests in flight finish, then closes.

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "ConnectionWatch.h"
#include "GameService.h"
#include "ServerSettings.h"
#include "StaticFiles.h"
#include "WebPages.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace hoofserver {

class HttpServer {
public:
    explicit HttpServer(ServerSettings settings);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Opens the service (database, props table) and starts listening. False with a reason.
    bool start(std::string* error);

    // Answers every request that passed the HTTP checks with `handler` instead of the
    // GameService (set before start()): the benchmark's ceiling, the same server with a
    // constant answer.
    using Handler = std::function<ApiReply(const ApiRequest&)>;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    ApiReply answer(const ApiRequest& request) {
        return m_handler ? m_handler(request) : m_service.handle(request);
    }
    // With a handler set, the web pages' paths are answered by it too.
    bool hasHandler() const { return static_cast<bool>(m_handler); }
    void stop();

    // The port actually bound (useful with "HOST:0").
    int port() const { return m_port; }
    // After a failed start: whether another socket held the listening address.
    bool addressInUse() const { return m_addressInUse; }
    GameService& service() { return m_service; }
    WebPages& pages() { return m_pages; }
    const StaticFiles& files() const { return m_files; }
    const ServerSettings& settings() const { return m_settings; }
    ConnectionWatch& watch() { return m_watch; }
    bool draining() const { return m_draining; }

    // The client's address: the peer's, or, when the peer is a trusted proxy, the last
    // address of its X-Forwarded-For header.
    std::string clientAddress(MHD_Connection* connection) const;

private:
    ServerSettings m_settings;
    GameService m_service;
    ConnectionWatch m_watch;
    Handler m_handler;
    std::set<std::string> m_trustedProxies;
    std::atomic<bool> m_draining{false};
    WebPages m_pages{m_service, m_settings.maxPageSize};
    StaticFiles m_files{m_settings.webRoot};
    MHD_Daemon* m_daemon = nullptr;
    bool m_addressInUse = false;
    int m_port = 0;
};

}  // namespace hoofserver
