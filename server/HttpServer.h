#pragma once
// The HTTP front of the game server on libmicrohttpd: a pool of worker threads, each
// polling its connections (epoll where available), with bounded memory per connection, a
// connection limit and an idle time-out. It reads each request (refusing unknown paths,
// wrong methods and oversized bodies as early as possible), decodes the query or form
// body, hands it to the GameService and writes the reply. Owned by main() or a test; the
// daemon runs from start() until stop() or destruction.

#include <memory>
#include <string>

#include "GameService.h"
#include "ServerSettings.h"
#include "WebPages.h"

struct MHD_Daemon;

namespace hoofserver {

class HttpServer {
public:
    explicit HttpServer(ServerSettings settings);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Opens the service (database, props table) and starts listening. False with a reason.
    bool start(std::string* error);
    void stop();

    // The port actually bound (useful with "HOST:0").
    int port() const { return m_port; }
    GameService& service() { return m_service; }
    WebPages& pages() { return m_pages; }
    const ServerSettings& settings() const { return m_settings; }

private:
    ServerSettings m_settings;
    GameService m_service;
    WebPages m_pages{m_service, m_settings.maxPageSize};
    MHD_Daemon* m_daemon = nullptr;
    int m_port = 0;
};

}  // namespace hoofserver
