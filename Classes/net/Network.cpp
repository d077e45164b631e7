#include "net/Network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

std::shared_ptr<Network> Network::m_instance;
std::mutex Network::s_instanceMutex;

namespace {

// A dotted IPv4 address for `host`, or "" when it has none.
std::string resolveIpv4(const std::string& host) {
    in_addr address{};
    // A dotted address comes back unchanged without a lookup, so only host names reach
    // getaddrinfo, which can block.
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return "";
    char text[INET_ADDRSTRLEN] = {};
    // The AF_INET hint limits the results to IPv4, which makes this cast valid. Only the first
    // result is used.
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text,
              sizeof text);
    freeaddrinfo(found);
    return text;
}

}  // namespace

std::shared_ptr<Network> Network::getInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!m_instance) m_instance.reset(new Network());
    return m_instance;
}

void Network::DestroyInstance() {
    // Declared outside the locked block, so the last reference, and with it the destructor, is
    // released after the mutex is free.
    std::shared_ptr<Network> dropped;
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        dropped.swap(m_instance);
    }
    if (dropped) dropped->interrupt();
}

std::shared_ptr<Network> Network::current() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    return m_instance;
}

bool Network::hasInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    return m_instance != nullptr;
}

Network::~Network() {
    Close();
}

bool Network::Create(int family, int type, int protocol) {
    Close();
    m_socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (m_interrupted) Close();
    return m_socket >= 0;
}

bool Network::Connect(const std::string& ip, int port) {
    m_ip = ip;
    m_port = port;
    return Connect();
}

bool Network::Connect() {
    if (m_socket < 0 || m_port < 0 || m_port > 65535) return false;
    const std::string ip = resolveIpv4(m_ip);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    if (ip.empty() || inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) {
        engine::log("Network: \"%s\" is not an IPv4 address or known host", m_ip.c_str());
        return false;
    }
    // Connect without blocking, then wait a bounded time, so that a server that never
    // answers cannot hold the connecting thread for minutes.
    const int flags = ::fcntl(m_socket, F_GETFL, 0);
    ::fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (result != 0 && errno == EINPROGRESS) result = awaitConnection() ? 0 : -1;
    ::fcntl(m_socket, F_SETFL, flags);
    return result == 0;
}

bool Network::awaitConnection() {
    // In short slices, so that a dropped instance stops waiting at once even where shutting
    // the socket down does not wake the poll.
    constexpr int kSliceMs = 100;
    for (int waited = 0; waited < kConnectTimeoutSeconds * 1000 && !m_interrupted;
         waited += kSliceMs) {
        pollfd waiter{m_socket, POLLOUT, 0};
        const int ready = ::poll(&waiter, 1, kSliceMs);
        if (ready < 0 && errno != EINTR) return false;
        if (ready != 1) continue;
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 &&
               !m_interrupted;
    }
    return false;
}

int Network::Send(const char* data, int length, int flags) {
    int sent = 0;
    // One call may take only part of the data: if 4 of 10 bytes go out, the next call starts at
    // data + 4 with 6 left.
    while (sent < length) {
        const ssize_t count = ::send(m_socket, data + sent, static_cast<std::size_t>(length - sent),
                                     flags | MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return -1;
        sent += static_cast<int>(count);
    }
    return length;
}

int Network::Recv(char* buffer, int size, int flags) {
    ssize_t count;
    do {
        count = ::recv(m_socket, buffer, static_cast<std::size_t>(size), flags);
    } while (count < 0 && errno == EINTR);
    return count > 0 ? static_cast<int>(count) : -1;
}

void Network::Close() {
    // Taking the descriptor and storing -1 in one atomic step means that two concurrent callers
    // cannot both close the same number.
    const int fd = m_socket.exchange(-1);
    if (fd < 0) return;
    // Wake the link's threads blocked on it first: closing alone leaves a receive that is
    // already waiting blocked on the old connection, even after a new socket takes over.
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void Network::interrupt() {
    m_interrupted = true;
    const int fd = m_socket;
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}
