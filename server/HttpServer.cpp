#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "LogText.h"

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
    bool closeAfter = false;          // the reply ends the connection
    bool page = false;                // a web page (WebPages), not a game endpoint
    bool webGame = false;             // a file of the web build (StaticFiles)
    std::optional<ApiReply> refusal;  // decided from the head, sent once the request is read
};

void* onUri(void* watch, const char* uri, MHD_Connection* connection) {
    // Ownership passes to libmicrohttpd's request slot until onCompleted deletes it.
    auto state = std::make_unique<RequestState>();
    state->rawUri = uri ? uri : "";
    static_cast<ConnectionWatch*>(watch)->requestStarts(connection);
    return state.release();
}

void onCompleted(void* watch, MHD_Connection* connection, void** slot,
                 MHD_RequestTerminationCode code) {
    std::unique_ptr<RequestState> owned(static_cast<RequestState*>(*slot));
    *slot = nullptr;
    if (owned) {
        static_cast<ConnectionWatch*>(watch)->requestEnds(
            connection, code == MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN);
    }
}

void onConnection(void* watch, MHD_Connection* connection, void** socketContext,
                  MHD_ConnectionNotificationCode code) {
    ConnectionWatch::onNotify(watch, connection, socketContext, code);
}

// libmicrohttpd's messages. One that repeats (a client hammering at the connection limit
// writes one per refused connection) is written once, then as a count at most every 10 s.
void logLine(void*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    static std::mutex mutex;
    static std::string last;
    static long repeats = 0;
    static auto lastWritten = std::chrono::steady_clock::time_point();
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex);
    if (line == last && now - lastWritten < std::chrono::seconds(10)) {
        ++repeats;
        return;
    }
    if (repeats > 0) {
        std::fprintf(stderr, "hoofcharge-server: http: (the last message %ld more times)\n",
                     repeats);
    }
    repeats = 0;
    last = line;
    lastWritten = now;
    std::fprintf(stderr, "hoofcharge-server: http: %s\n", printable(line).c_str());
}

std::string peerAddress(MHD_Connection* connection) {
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

MHD_Result send(MHD_Connection* connection, const RequestState& state, const ApiRequest& request,
                ApiReply reply) {
    if (!reply.logReason.empty() || reply.status >= 400) {
        std::fprintf(stderr, "hoofcharge-server: %d %s %s from %s: %s\n", reply.status,
                     printable(request.method).c_str(), printable(request.path).c_str(),
                     printable(request.address).c_str(), printable(reply.logReason).c_str());
    }
    MHD_Response* response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(),
                                                             MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            "application/json; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    for (const std::string* cookie : {&reply.setCookie, &reply.deviceCookie}) {
        if (!cookie->empty()) {
            MHD_add_response_header(response, MHD_HTTP_HEADER_SET_COOKIE, cookie->c_str());
        }
    }
    if (state.closeAfter) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    }
    if (reply.status == 405) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW,
                                GameService::allowOf(request.path));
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
        return send(connection, state, request,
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
            return send(connection, state, request,
                        protocolError(415, "请求格式有误", "body is not a form"));
        }
        form = state.body;
    }
    FormResult parsed = FormCodec::parse(form);
    if (!parsed.ok) {
        return send(connection, state, request,
                    protocolError(400, "请求格式有误", parsed.error.c_str()));
    }
    request.fields = std::move(parsed.fields);
    if (const char* cookie =
            MHD_lookup_connection_value(connection, MHD_COOKIE_KIND, GameService::kSessionCookie)) {
        request.sessionToken = cookie;
    }
    if (const char* cookie =
            MHD_lookup_connection_value(connection, MHD_COOKIE_KIND, GameService::kDeviceCookie)) {
        request.deviceToken = cookie;
    }
    return send(connection, state, request, server.answer(request));
}

// Why a request head breaks the framing rules (RFC 9112) that keep two parsers (a proxy's
// and this one) from splitting a byte stream into different requests, or nullptr. The
// head must use CRLF line ends and hold no NUL byte: libmicrohttpd takes a bare LF as a
// line end and cuts a value at a NUL, so the head it parsed is measured against the bytes
// it read (each line as parsed, plus two bytes for its CRLF, must add up to the head's
// size); an obsolete line folding fails the same measure.
const char* framingFlaw(MHD_Connection* connection, const char* method, const char* version) {
    if (!version ||
        (std::strcmp(version, "HTTP/1.1") != 0 && std::strcmp(version, "HTTP/1.0") != 0)) {
        return "HTTP version other than 1.0 or 1.1";
    }
    struct Count {
        int contentLength = 0;
        int transferEncoding = 0;
        int host = 0;
        bool chunkedOnly = true;
        std::size_t bytes = 0;
    } count;
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
           size_t valueSize) -> MHD_Result {
            auto& c = *static_cast<Count*>(cls);
            const std::string_view name(key, keySize);
            const auto is = [&](const char* other) {
                return name.size() == std::strlen(other) &&
                       strncasecmp(name.data(), other, name.size()) == 0;
            };
            c.contentLength += is(MHD_HTTP_HEADER_CONTENT_LENGTH);
            c.host += is(MHD_HTTP_HEADER_HOST);
            if (is(MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
                ++c.transferEncoding;
                c.chunkedOnly =
                    c.chunkedOnly && valueSize == 7 && strncasecmp(value, "chunked", 7) == 0;
            }
            // The line from its name to the end of its value, as libmicrohttpd read it.
            c.bytes += static_cast<std::size_t>(value + valueSize - key) + 2;
            return MHD_YES;
        },
        &count);
    if (count.contentLength > 1) return "Content-Length given more than once";
    if (count.transferEncoding > 1 || (count.transferEncoding == 1 && !count.chunkedOnly)) {
        return "Transfer-Encoding other than one \"chunked\"";
    }
    if (count.contentLength && count.transferEncoding) {
        return "Content-Length together with Transfer-Encoding";
    }
    if (count.host > 1) return "Host given more than once";
    if (std::strcmp(version, "HTTP/1.1") == 0 && count.host == 0) return "HTTP/1.1 without Host";
    const MHD_ConnectionInfo* size =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    // The request line: method, one space, target, one space, version, CRLF; the head ends
    // with an empty CRLF line.
    const std::size_t line = static_cast<std::size_t>(version + 8 - method) + 2;
    if (size && size->header_size != line + count.bytes + 2) {
        return "bare LF line end, NUL byte or folded line in the head";
    }
    return nullptr;
}

// A web page, answered once its request has been read whole (so that the connection stays
// open), or the handler's answer when one replaces the service (the benchmark's ceiling).
MHD_Result sendPage(HttpServer& server, MHD_Connection* connection, RequestState& state,
                    ApiRequest& request) {
    if (state.webGame) {
        return server.files().answer(connection, request.method, state.rawUri, request.address,
                                     state.closeAfter)
                   ? MHD_YES
                   : MHD_NO;
    }
    if (server.hasHandler()) return finish(server, connection, state, request);
    return server.pages().answer(connection, request.method, state.rawUri, request.address,
                                 state.closeAfter)
               ? MHD_YES
               : MHD_NO;
}

// The head is complete: the keep-alive count starts, and what can be refused from the head
// alone is decided (answered now when a body would follow).
MHD_Result onHead(HttpServer& server, MHD_Connection* connection, RequestState& state,
                  ApiRequest& request, const char* method, const char* version) {
    // Nothing is answered yet unless it must be: a reply queued before libmicrohttpd has
    // read the whole request ends the connection.
    state.started = true;
    const int served = server.watch().requestBegins(connection);
    state.closeAfter = server.draining() || served >= server.settings().keepAliveRequests;
    if (const char* flaw = framingFlaw(connection, method, version)) {
        // A head two parsers could read two ways: answered and the connection ends, so
        // nothing after it is taken as a request of its own.
        state.closeAfter = true;
        return send(connection, state, request, protocolError(400, "请求格式有误", flaw));
    }
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const char* chunked =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    const bool hasBody = chunked || (length && std::strtoull(length, nullptr, 10) > 0);
    state.webGame = StaticFiles::serves(request.path);
    if (state.webGame || WebPages::serves(request.path)) {
        state.page = true;
        // The pages take GET and HEAD, which carry no body; a request with one is
        // answered now (405) and the connection closes.
        if (!hasBody) return MHD_YES;
        state.closeAfter = true;
        return sendPage(server, connection, state, request);
    }
    const char* expected = GameService::methodOf(request.path);
    if (!expected) {
        state.refusal = protocolError(404, "请求的地址不存在", "unknown path");
    } else if (!GameService::takes(request.path, request.method)) {
        state.refusal = protocolError(405, "请求方式有误", "wrong method");
    } else if (length && std::strtoull(length, nullptr, 10) >
                             static_cast<unsigned long long>(server.settings().maxBodyBytes)) {
        state.refusal = protocolError(413, "请求数据过大", "body over the size limit");
    }
    if (state.refusal && hasBody) {
        // Refused before its body is read: answered now, and the connection closes.
        state.closeAfter = true;
        return send(connection, state, request, *state.refusal);
    }
    return MHD_YES;
}

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char*, const char* method,
                     const char* version, const char* uploadData, size_t* uploadSize, void** slot) {
    auto& server = *static_cast<HttpServer*>(cls);
    const auto maxBody = static_cast<std::size_t>(server.settings().maxBodyBytes);
    auto* state = static_cast<RequestState*>(*slot);
    if (!state) return MHD_NO;
    ApiRequest request;
    request.method = method ? method : "";
    request.path = state->rawUri.substr(0, state->rawUri.find('?'));
    request.address = server.clientAddress(connection);

    if (!state->started) return onHead(server, connection, *state, request, method, version);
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
    server.watch().requestRead(connection);
    // A server that began to stop meanwhile closes the connection after this reply.
    state->closeAfter = state->closeAfter || server.draining();
    if (state->refusal) return send(connection, *state, request, *state->refusal);
    if (state->page) return sendPage(server, connection, *state, request);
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

// Binds and listens on the address itself, so that a failure names the address and port
// asked for and the system's reason; *inUse tells that another socket holds the address.
int openListener(const std::string& listen, const sockaddr_storage& address, bool ipv6,
                 std::string* error, bool* inUse) {
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = "cannot listen on " + listen + ": " + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (ipv6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    const socklen_t size = ipv6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(fd, 1024) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        *inUse = errno == EADDRINUSE;
        *error = "cannot listen on " + listen + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int boundPort(int fd) {
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return 0;
    if (bound.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
}

}  // namespace

HttpServer::HttpServer(ServerSettings settings)
    : m_settings(std::move(settings)),
      m_service(m_settings),
      m_watch(m_settings.requestHeadSeconds, m_settings.keepAliveSeconds) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(std::string* error) {
    if (!m_settings.validate(error)) return false;
    if (!m_service.start(error)) return false;
    sockaddr_storage address{};
    bool ipv6 = false;
    if (!resolveListen(m_settings.listen, &address, &ipv6, error)) return false;
    std::stringstream proxies(m_settings.trustedProxies);
    for (std::string item; std::getline(proxies, item, ',');) {
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty()) m_trustedProxies.insert(item);
    }
    const int listener = openListener(m_settings.listen, address, ipv6, error, &m_addressInUse);
    if (listener < 0) return false;

    const auto threads = static_cast<unsigned>(m_settings.workerThreads());
    // ITC: needed to stop accepting (quiesce) while the requests in flight finish. poll()
    // rather than epoll: quiescing an epoll thread pool races its workers over the listening
    // socket and can abort the process (seen once in ~12,000 stops).
    const unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ERROR_LOG | MHD_USE_ITC;
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_EXTERNAL_LOGGER, &logLine, nullptr,
        MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(m_settings.maxConnections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(m_settings.perAddressConnections),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(m_settings.connectionTimeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(m_settings.connectionMemoryBytes),
        MHD_OPTION_URI_LOG_CALLBACK, &onUri, &m_watch, MHD_OPTION_NOTIFY_COMPLETED, &onCompleted,
        &m_watch, MHD_OPTION_NOTIFY_CONNECTION, &onConnection, &m_watch, MHD_OPTION_END);
    if (!m_daemon) {
        ::close(listener);
        *error = "cannot start the HTTP service on " + m_settings.listen;
        return false;
    }
    m_port = boundPort(listener);
    m_watch.start();
    return true;
}

void HttpServer::stop() {
    if (!m_daemon) return;
    // Stop accepting, let the requests in flight finish (every reply now closes its
    // connection), then close what is left.
    m_draining = true;
    m_service.setDraining(true);
    const MHD_socket listener = MHD_quiesce_daemon(m_daemon);
    if (listener != MHD_INVALID_SOCKET) ::close(listener);
    // Every connection ends on its own: one between requests at once, before it reads
    // another; one in a request after its reply (which says "Connection: close"). So each
    // request read is answered, and none is cut off by the stop below.
    m_watch.endIdleConnections();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(m_settings.drainSeconds);
    while (m_watch.openConnections() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    m_watch.stop();
}

std::string HttpServer::clientAddress(MHD_Connection* connection) const {
    std::string peer = peerAddress(connection);
    if (m_trustedProxies.count(peer) == 0) return peer;
    // The trusted proxy appends the address it took the request from as the last item of
    // the last X-Forwarded-For line; every line or item before it came from the client.
    std::string last;
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
           size_t valueSize) -> MHD_Result {
            if (keySize == 15 && strncasecmp(key, "X-Forwarded-For", 15) == 0) {
                static_cast<std::string*>(cls)->assign(value, valueSize);
            }
            return MHD_YES;
        },
        &last);
    last = last.substr(last.rfind(',') + 1);
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    unsigned char probe[sizeof(in6_addr)];
    if (inet_pton(AF_INET, last.c_str(), probe) == 1 ||
        inet_pton(AF_INET6, last.c_str(), probe) == 1) {
        return last;
    }
    return peer;
}

}  // namespace hoofserver
