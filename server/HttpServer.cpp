#include "HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace hoofserver {
namespace {

// What one request has gathered between libmicrohttpd's calls. Made in the URI callback
// (so it also holds the raw request target, query included) and freed when the request
// completes.
struct RequestState {
    std::string rawUri;
    std::string body;
    bool started = false;
    bool tooLarge = false;
};

void* onUri(void*, const char* uri, MHD_Connection*) {
    // Ownership passes to libmicrohttpd's request slot until onCompleted deletes it.
    auto state = std::make_unique<RequestState>();
    state->rawUri = uri ? uri : "";
    return state.release();
}

void onCompleted(void*, MHD_Connection*, void** slot, MHD_RequestTerminationCode) {
    std::unique_ptr<RequestState> owned(static_cast<RequestState*>(*slot));
    *slot = nullptr;
}

void logLine(void*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "hoofcharge-server: http: %s%s", text,
                 std::strchr(text, '\n') ? "" : "\n");
}

std::string clientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "unknown";
    char text[INET6_ADDRSTRLEN] = "unknown";
    const sockaddr* addr = info->client_addr;
    if (addr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text,
                  sizeof text);
    } else if (addr->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

MHD_Result send(MHD_Connection* connection, const ApiRequest& request, const ApiReply& reply) {
    if (!reply.logReason.empty() || reply.status >= 400) {
        std::fprintf(stderr, "hoofcharge-server: %d %s %s from %s: %s\n", reply.status,
                     request.method.c_str(), request.path.c_str(), request.address.c_str(),
                     reply.logReason.c_str());
    }
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            "application/json; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (!reply.setCookie.empty()) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_SET_COOKIE, reply.setCookie.c_str());
    }
    if (reply.status == 405) {
        const char* allowed = GameService::methodOf(request.path);
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allowed ? allowed : "GET");
    }
    const MHD_Result result =
        MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return result;
}

ApiReply protocolError(int status, const char* message, const char* reason) {
    ApiReply reply;
    reply.status = status;
    reply.body = GameService::failureBody(message);
    reply.logReason = reason;
    return reply;
}

bool isFormContentType(const char* value) {
    if (!value) return true;  // a bare body is read as a form, as the game sends it
    std::string type(value);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

MHD_Result finish(HttpServer& server, MHD_Connection* connection, RequestState& state,
                  ApiRequest& request) {
    if (state.tooLarge) {
        return send(connection, request,
                    protocolError(413, "请求数据过大", "body over the size limit"));
    }
    std::string_view form;
    if (request.method == "GET") {
        const auto mark = state.rawUri.find('?');
        if (mark != std::string::npos) form = std::string_view(state.rawUri).substr(mark + 1);
    } else {
        const char* type =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
        if (!isFormContentType(type)) {
            return send(connection, request,
                        protocolError(415, "请求格式有误", "body is not a form"));
        }
        form = state.body;
    }
    FormResult parsed = FormCodec::parse(form);
    if (!parsed.ok) {
        return send(connection, request, protocolError(400, "请求格式有误", parsed.error.c_str()));
    }
    request.fields = std::move(parsed.fields);
    if (const char* cookie =
            MHD_lookup_connection_value(connection, MHD_COOKIE_KIND, GameService::kSessionCookie)) {
        request.sessionToken = cookie;
    }
    return send(connection, request, server.service().handle(request));
}

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char*, const char* method,
                     const char*, const char* uploadData, size_t* uploadSize, void** slot) {
    auto& server = *static_cast<HttpServer*>(cls);
    const auto maxBody = static_cast<std::size_t>(server.settings().maxBodyBytes);
    auto* state = static_cast<RequestState*>(*slot);
    if (!state) return MHD_NO;
    ApiRequest request;
    request.method = method ? method : "";
    request.path = state->rawUri.substr(0, state->rawUri.find('?'));
    request.address = clientAddress(connection);

    if (!state->started) {
        state->started = true;
        if (WebPages::serves(request.path)) {
            return server.pages().answer(connection, request.method, state->rawUri, request.address)
                       ? MHD_YES
                       : MHD_NO;
        }
        const char* expected = GameService::methodOf(request.path);
        if (!expected) {
            return send(connection, request,
                        protocolError(404, "请求的地址不存在", "unknown path"));
        }
        if (request.method != expected) {
            return send(connection, request, protocolError(405, "请求方式有误", "wrong method"));
        }
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH);
        const char* chunked = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                          MHD_HTTP_HEADER_TRANSFER_ENCODING);
        if (length && std::strtoull(length, nullptr, 10) > maxBody) {
            return send(connection, request,
                        protocolError(413, "请求数据过大", "body over the size limit"));
        }
        // A request without a body is answered at once.
        if (!chunked && (!length || std::strtoull(length, nullptr, 10) == 0)) {
            return finish(server, connection, *state, request);
        }
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        if (!state->tooLarge && state->body.size() + *uploadSize <= maxBody) {
            state->body.append(uploadData, *uploadSize);
        } else {
            state->tooLarge = true;
            state->body.clear();
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    return finish(server, connection, *state, request);
}

bool resolveListen(const std::string& listen, sockaddr_storage* address, bool* ipv6,
                   std::string* error) {
    std::string host;
    std::string port;
    if (!listen.empty() && listen[0] == '[') {
        const auto close = listen.find(']');
        if (close == std::string::npos || close + 1 >= listen.size() || listen[close + 1] != ':') {
            *error = "listen: expected [HOST]:PORT";
            return false;
        }
        host = listen.substr(1, close - 1);
        port = listen.substr(close + 2);
    } else {
        const auto colon = listen.rfind(':');
        if (colon == std::string::npos) {
            *error = "listen: expected HOST:PORT";
            return false;
        }
        host = listen.substr(0, colon);
        port = listen.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        *error = "listen: cannot use \"" + listen + "\"";
        return false;
    }
    std::memcpy(address, found->ai_addr, found->ai_addrlen);
    *ipv6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);
    return true;
}

}  // namespace

HttpServer::HttpServer(ServerSettings settings)
    : m_settings(std::move(settings)), m_service(m_settings) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(std::string* error) {
    if (!m_settings.validate(error)) return false;
    if (!m_service.start(error)) return false;
    sockaddr_storage address{};
    bool ipv6 = false;
    if (!resolveListen(m_settings.listen, &address, &ipv6, error)) return false;

    unsigned threads = static_cast<unsigned>(m_settings.threads);
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ERROR_LOG;
    if (ipv6) flags |= MHD_USE_IPv6;
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_EXTERNAL_LOGGER, &logLine, nullptr,
        MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(m_settings.maxConnections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(m_settings.perAddressConnections),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(m_settings.connectionTimeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(m_settings.connectionMemoryBytes),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u, MHD_OPTION_URI_LOG_CALLBACK, &onUri, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr, MHD_OPTION_END);
    if (!m_daemon) {
        *error = "cannot listen on " + m_settings.listen;
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : 0;
    return true;
}

void HttpServer::stop() {
    if (m_daemon) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
    }
}

}  // namespace hoofserver
