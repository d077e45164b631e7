#pragma once
// Other machines for the login tests, made of loopback addresses (127.0.0.0/8 all reach
// this machine): a server sees a connection opened from 127.0.0.N as a client at that
// address. SourceRelay lets the game's own HTTP client reach the server from an address
// the test chooses; postFrom sends one request from such an address, as a stranger's
// client would. Header-only; POSIX sockets.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

inline sockaddr_in addressOf(const std::string& ip, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + ip);
    return address;
}

// A connected socket from `source` to 127.0.0.1:`port`; -1 when it cannot be opened.
inline int connectFrom(const std::string& source, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in from = addressOf(source, 0);
    const sockaddr_in to = addressOf("127.0.0.1", port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One POST of `body` (a form) to `path` from `source`; the whole reply as received ("" when
// no connection). The connection closes after the reply.
inline std::string postFrom(const std::string& source, int port, const std::string& path,
                            const std::string& body) {
    const int fd = connectFrom(source, port);
    if (fd < 0) return "";
    const std::string request = "POST " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string reply;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return reply;
}

// Listens on 127.0.0.1 (an ephemeral port) and joins every connection made to it with one
// of its own to 127.0.0.1:`targetPort` opened from `source`, copying bytes both ways until
// either side closes. The destructor ends every connection and joins its threads.
class SourceRelay {
public:
    SourceRelay(int targetPort, std::string source)
        : m_targetPort(targetPort), m_source(std::move(source)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = addressOf("127.0.0.1", 0);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::pipe(m_stop) != 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("SourceRelay: cannot listen on 127.0.0.1");
        }
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~SourceRelay() {
        (void)!::write(m_stop[1], "x", 1);
        m_acceptor.join();
        for (std::thread& connection : m_connections)
            connection.join();
        for (int fd : {m_listener, m_stop[0], m_stop[1]})
            ::close(fd);
    }
    SourceRelay(const SourceRelay&) = delete;
    SourceRelay& operator=(const SourceRelay&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    // Waits for `fd` or the stop pipe; true when `fd` is ready.
    bool ready(int fd) const {
        pollfd watched[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        return ::poll(watched, 2, -1) > 0 && watched[1].revents == 0;
    }
    void acceptLoop() {
        while (ready(m_listener)) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int server = connectFrom(m_source, m_targetPort);
            if (server < 0) {
                ::close(client);
                continue;
            }
            m_connections.emplace_back([this, client, server] { pump(client, server); });
        }
    }
    // Copies bytes both ways until a side closes or the relay stops.
    void pump(int client, int server) const {
        char buffer[8192];
        for (;;) {
            pollfd watched[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(watched, 3, -1) <= 0 || watched[2].revents != 0) break;
            const int from = watched[0].revents != 0 ? client : server;
            const int to = from == client ? server : client;
            const ssize_t count = ::recv(from, buffer, sizeof buffer, 0);
            if (count <= 0 ||
                ::send(to, buffer, static_cast<std::size_t>(count), MSG_NOSIGNAL) != count) {
                break;
            }
        }
        ::close(client);
        ::close(server);
    }

    int m_targetPort;
    std::string m_source;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;  // added by the acceptor alone, joined after it
};

}  // namespace loopback
