#pragma once
// EndlessHttpServer: a tiny HTTP server for tests, on 127.0.0.1 on an ephemeral port, that
// answers every request with a JSON body that does not end: a 200 head, then the start of
// a leaderboard reply and rows after rows, as fast as the client takes them, until the
// client closes the connection. For tests of a client's cap on reply sizes.
//
// So that a client without a cap cannot take the machine's memory, each connection stops
// by itself after kStreamLimit bytes (far beyond any cap worth testing). Framing of the
// body, per server: close-delimited, chunked, or a Content-Length announcing 3 GB.
// One accept thread and one thread per connection; stop() (also the destructor) ends them.
// Header-only so that any test area can include it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class EndlessHttpServer {
public:
    enum class Framing { UntilClose, Chunked, HugeContentLength };
    static constexpr std::size_t kStreamLimit = std::size_t{64} << 20;

    explicit EndlessHttpServer(Framing framing = Framing::UntilClose) : m_framing(framing) {
        if (::pipe(m_stopPipe) != 0) throw std::runtime_error("EndlessHttpServer: pipe failed");
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listenFd < 0 ||
            ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listenFd, 16) != 0 ||
            ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("EndlessHttpServer: cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_acceptThread = std::thread([this] { acceptLoop(); });
    }
    ~EndlessHttpServer() {
        stop();
        ::close(m_stopPipe[0]);
        ::close(m_stopPipe[1]);
    }
    EndlessHttpServer(const EndlessHttpServer&) = delete;
    EndlessHttpServer& operator=(const EndlessHttpServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Requests whose head was read, and body bytes sent over all connections.
    std::size_t requests() const { return m_requests.load(); }
    std::size_t bytesSent() const { return m_bytesSent.load(); }

    void stop() {
        if (m_stopped.exchange(true)) return;
        char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(m_stopPipe[1], &byte, 1);
        if (m_acceptThread.joinable()) m_acceptThread.join();
        ::close(m_listenFd);
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    // Waits until fd can be read (or written, with `out`); false once stop() was called.
    bool wait(int fd, bool out) const {
        pollfd fds[2] = {{fd, static_cast<short>(out ? POLLOUT : POLLIN), 0},
                         {m_stopPipe[0], POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0) {
        }
        return fds[1].revents == 0;
    }

    void acceptLoop() {
        while (wait(m_listenFd, false)) {
            int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_threads.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }

    bool readHead(int fd) const {
        std::string head;
        char chunk[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            if (!wait(fd, false)) return false;
            ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            head.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    bool sendAll(int fd, const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            if (!wait(fd, true)) return false;
            ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            at += static_cast<std::size_t>(sent);
        }
        return true;
    }

    std::string headFor() const {
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        if (m_framing == Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
        if (m_framing == Framing::HugeContentLength) head += "Content-Length: 3000000000\r\n";
        if (m_framing == Framing::UntilClose) head += "Connection: close\r\n";
        return head + "\r\n";
    }

    // One piece of the body, framed.
    std::string piece(const std::string& text) const {
        if (m_framing != Framing::Chunked) return text;
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", text.size());
        return size + text + "\r\n";
    }

    void serve(int fd) {
        if (!readHead(fd)) return;
        ++m_requests;
        if (!sendAll(fd, headFor() + piece("{\"code\":\"1\",\"results\":["))) return;
        std::string rows;
        while (rows.size() < 65536)
            rows += "{\"username\":\"endless\",\"score\":\"1\"},";
        for (std::size_t sent = 0; sent < kStreamLimit; sent += rows.size()) {
            if (!sendAll(fd, piece(rows))) return;
            m_bytesSent += rows.size();
        }
    }

    const Framing m_framing;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopped{false};
    std::atomic<std::size_t> m_requests{0};
    std::atomic<std::size_t> m_bytesSent{0};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

}  // namespace testsupport
