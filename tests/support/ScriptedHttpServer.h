#pragma once
// ScriptedHttpServer: a small HTTP/1.1 server for tests, listening on 127.0.0.1 on an
// ephemeral port, whose replies the test scripts. Use it where a test needs a server that
// misbehaves on purpose (a bad status, a slow or missing answer, a dropped connection) or
// needs to see exactly what a client sent; tests of the real game protocol talk to the
// reference server instead.
//
//   testsupport::ScriptedHttpServer server;                 // already listening
//   server.enqueueReply(testsupport::ScriptedReply::ok("{\"code\":\"1\"}"));
//   server.enqueueReply(testsupport::ScriptedReply::neverAnswer());
//   std::string url = server.baseUrl() + "/api/login?x=1";   // "http://127.0.0.1:PORT/..."
//   ...
//   server.waitForRequests(2, 5.0);
//   EXPECT_EQ(server.requests()[0].body, "a b");              // body byte for byte
//   EXPECT_EQ(server.requests()[1].cookie("sid"), "abc");
//
// Which reply a request gets: the handler when one is set, else the next queued reply
// (first in, first out), else the default reply (200 with an empty body unless changed).
// Every request is recorded, byte for byte, as soon as it has been read in full and
// before it is answered, so requests that are never answered are recorded too.
//
// Connections are kept alive as HTTP/1.1 allows (each reply carries Content-Length);
// "Expect: 100-continue" is honoured; request bodies must carry Content-Length (chunked
// request bodies are answered 501). The instance owns one accept thread and one thread
// per connection; stop() (also run by the destructor) wakes every waiting connection,
// including those told never to answer, and joins all threads. Public operations are
// thread-safe. Header-only so that any test area can include it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct ScriptedReply {
    enum class Action {
        Answer,              // send status, headers and body
        NeverAnswer,         // read the request, then hold the connection silent until stop()
        CloseWithoutAnswer,  // read the request, then close the connection
    };
    Action action = Action::Answer;
    int status = 200;
    std::string body;
    // Extra headers in order, e.g. {"Set-Cookie", "sid=abc; Path=/"}. Content-Length is
    // always added; Content-Type only when not given here ("application/json").
    std::vector<std::pair<std::string, std::string>> headers;
    // Wait this long (seconds) before acting; stop() cuts the wait short.
    double delaySeconds = 0.0;

    static ScriptedReply ok(std::string body) {
        ScriptedReply reply;
        reply.body = std::move(body);
        return reply;
    }
    static ScriptedReply withStatus(int status, std::string body = "") {
        ScriptedReply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }
    static ScriptedReply neverAnswer() {
        ScriptedReply reply;
        reply.action = Action::NeverAnswer;
        return reply;
    }
    static ScriptedReply closeWithoutAnswer() {
        ScriptedReply reply;
        reply.action = Action::CloseWithoutAnswer;
        return reply;
    }
    ScriptedReply& header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    ScriptedReply& delay(double seconds) {
        delaySeconds = seconds;
        return *this;
    }
};

struct RecordedRequest {
    std::string raw;      // every byte received for this request: line, headers, body
    std::string method;   // "GET", "POST", ...
    std::string target;   // "/path?query" as sent
    std::string path;     // target before '?'
    std::string query;    // target after '?', without it; "" when none
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
    std::string body;

    // Value of the first header of that name (case-insensitive); "" when absent.
    std::string header(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            if (equalsIgnoreCase(key, name)) return value;
        }
        return {};
    }
    bool hasHeader(std::string_view name) const {
        return std::any_of(headers.begin(), headers.end(),
                           [&](const auto& h) { return equalsIgnoreCase(h.first, name); });
    }
    // Value of a cookie sent in the Cookie header(s); "" when absent.
    std::string cookie(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            if (!equalsIgnoreCase(key, "Cookie")) continue;
            std::string_view rest = value;
            while (!rest.empty()) {
                std::size_t end = rest.find(';');
                std::string_view pair = rest.substr(0, end);
                while (!pair.empty() && pair.front() == ' ')
                    pair.remove_prefix(1);
                std::size_t eq = pair.find('=');
                if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
                    return std::string(pair.substr(eq + 1));
                }
                if (end == std::string_view::npos) break;
                rest.remove_prefix(end + 1);
            }
        }
        return {};
    }

    static bool equalsIgnoreCase(std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    }
};

class ScriptedHttpServer {
public:
    // Listens on 127.0.0.1 on a port the system picks; throws std::runtime_error when the
    // socket cannot be set up.
    ScriptedHttpServer() {
        if (::pipe(m_stopPipe) != 0) throw std::runtime_error("ScriptedHttpServer: pipe failed");
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listenFd < 0) throw std::runtime_error("ScriptedHttpServer: socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listenFd, 64) != 0 ||
            ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(m_listenFd);
            throw std::runtime_error("ScriptedHttpServer: cannot listen on 127.0.0.1");
        }
        m_port = ntohs(address.sin_port);
        m_acceptThread = std::thread([this] { acceptLoop(); });
    }

    ~ScriptedHttpServer() {
        stop();
        ::close(m_stopPipe[0]);
        ::close(m_stopPipe[1]);
    }

    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:PORT" (no trailing slash).
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    void enqueueReply(ScriptedReply reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(reply));
    }
    void setDefaultReply(ScriptedReply reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_defaultReply = std::move(reply);
    }
    // Decides every reply itself (runs on a connection thread); an empty function removes it.
    void setHandler(std::function<ScriptedReply(const RecordedRequest&)> handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
    }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::size_t requestCount() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests.size();
    }
    // Waits until at least `count` requests were recorded; false on time-out (seconds).
    bool waitForRequests(std::size_t count, double timeoutSeconds) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_recorded.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [&] { return m_requests.size() >= count; });
    }
    // Number of connections accepted so far.
    std::size_t connectionCount() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connections;
    }

    // Stops listening, wakes and closes every connection and joins all threads. Idempotent.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped) return;
            m_stopped = true;
        }
        char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(m_stopPipe[1], &byte, 1);
        if (m_acceptThread.joinable()) m_acceptThread.join();
        ::close(m_listenFd);
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            threads.swap(m_connectionThreads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    static constexpr std::size_t kMaxHeaderBytes = 1 << 20;

    // Waits until fd is readable (or hung up); false when stop() was called or time ran
    // out. timeoutMs < 0 waits without limit.
    bool waitReadable(int fd, int timeoutMs) const {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        int count = fd >= 0 ? 2 : 1;
        pollfd* first = fd >= 0 ? &fds[0] : &fds[1];
        for (;;) {
            int ready = ::poll(first, static_cast<nfds_t>(count), timeoutMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            if (fds[1].revents != 0) return false;
            return true;
        }
    }

    void acceptLoop() {
        while (waitReadable(m_listenFd, -1)) {
            int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_connections;
            m_connectionThreads.emplace_back([this, client] {
                serveConnection(client);
                ::close(client);
            });
        }
    }

    static bool sendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Reads more bytes into buffer; false on end of stream, error or stop.
    bool readMore(int fd, std::string& buffer) const {
        if (!waitReadable(fd, -1)) return false;
        char chunk[16384];
        ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    static bool parseHead(std::string_view head, RecordedRequest& request) {
        std::size_t lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        std::size_t first = line.find(' ');
        std::size_t second = line.rfind(' ');
        if (first == std::string_view::npos || second == first) return false;
        request.method = std::string(line.substr(0, first));
        request.target = std::string(line.substr(first + 1, second - first - 1));
        request.version = std::string(line.substr(second + 1));
        std::size_t question = request.target.find('?');
        request.path = request.target.substr(0, question);
        if (question != std::string::npos) request.query = request.target.substr(question + 1);
        std::string_view rest =
            lineEnd == std::string_view::npos ? std::string_view{} : head.substr(lineEnd + 2);
        while (!rest.empty()) {
            std::size_t end = rest.find("\r\n");
            std::string_view headerLine = rest.substr(0, end);
            std::size_t colon = headerLine.find(':');
            if (colon == std::string_view::npos) return false;
            std::string_view value = headerLine.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                value.remove_suffix(1);
            }
            request.headers.emplace_back(std::string(headerLine.substr(0, colon)),
                                         std::string(value));
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 2);
        }
        return true;
    }

    ScriptedReply chooseReply(const RecordedRequest& request) {
        std::function<ScriptedReply(const RecordedRequest&)> handler;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_handler && !m_queue.empty()) {
                ScriptedReply reply = std::move(m_queue.front());
                m_queue.pop_front();
                return reply;
            }
            if (!m_handler) return m_defaultReply;
            handler = m_handler;
        }
        return handler(request);
    }

    static std::string reasonPhrase(int status) {
        switch (status) {
            case 200:
                return "OK";
            case 204:
                return "No Content";
            case 400:
                return "Bad Request";
            case 403:
                return "Forbidden";
            case 404:
                return "Not Found";
            case 500:
                return "Internal Server Error";
            case 501:
                return "Not Implemented";
            case 503:
                return "Service Unavailable";
            default:
                return "Status";
        }
    }

    static std::string renderReply(const ScriptedReply& reply) {
        std::string out =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
        bool hasType = false;
        for (const auto& [name, value] : reply.headers) {
            hasType = hasType || RecordedRequest::equalsIgnoreCase(name, "Content-Type");
            out += name + ": " + value + "\r\n";
        }
        if (!hasType) out += "Content-Type: application/json\r\n";
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
        out += reply.body;
        return out;
    }

    void serveConnection(int fd) {
        std::string buffer;
        for (;;) {
            std::size_t headEnd;
            while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
                if (buffer.size() > kMaxHeaderBytes || !readMore(fd, buffer)) return;
            }
            RecordedRequest request;
            if (!parseHead(std::string_view(buffer).substr(0, headEnd), request)) {
                sendAll(fd, renderReply(ScriptedReply::withStatus(400)));
                return;
            }
            if (!request.header("Transfer-Encoding").empty()) {
                sendAll(fd, renderReply(ScriptedReply::withStatus(501)));
                return;
            }
            std::size_t bodyLength = 0;
            std::string lengthText = request.header("Content-Length");
            if (!lengthText.empty()) {
                try {
                    bodyLength = std::stoul(lengthText);
                } catch (const std::exception&) {
                    sendAll(fd, renderReply(ScriptedReply::withStatus(400)));
                    return;
                }
            }
            std::size_t total = headEnd + 4 + bodyLength;
            if (buffer.size() < total &&
                RecordedRequest::equalsIgnoreCase(request.header("Expect"), "100-continue")) {
                if (!sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;
            }
            while (buffer.size() < total) {
                if (!readMore(fd, buffer)) return;
            }
            request.raw = buffer.substr(0, total);
            request.body = buffer.substr(headEnd + 4, bodyLength);
            buffer.erase(0, total);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            m_recorded.notify_all();

            ScriptedReply reply = chooseReply(request);
            if (reply.delaySeconds > 0.0) {
                waitReadable(-1, static_cast<int>(reply.delaySeconds * 1000.0));
                if (isStopped()) return;
            }
            switch (reply.action) {
                case ScriptedReply::Action::NeverAnswer:
                    // Silent until the client gives up (end of stream) or stop().
                    while (true) {
                        char sink[4096];
                        if (!waitReadable(fd, -1)) return;
                        if (::recv(fd, sink, sizeof sink, 0) <= 0) return;
                    }
                case ScriptedReply::Action::CloseWithoutAnswer:
                    return;
                case ScriptedReply::Action::Answer:
                    break;
            }
            if (!sendAll(fd, renderReply(reply))) return;
            if (RecordedRequest::equalsIgnoreCase(request.header("Connection"), "close")) return;
        }
    }

    bool isStopped() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopped;
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_recorded;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    bool m_stopped = false;
    std::size_t m_connections = 0;
    std::thread m_acceptThread;
    std::vector<std::thread> m_connectionThreads;
    std::deque<ScriptedReply> m_queue;
    ScriptedReply m_defaultReply;
    std::function<ScriptedReply(const RecordedRequest&)> m_handler;
    std::vector<RecordedRequest> m_requests;
};

}  // namespace testsupport
