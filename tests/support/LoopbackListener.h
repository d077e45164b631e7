#pragma once
// A TCP socket listening on 127.0.0.1 at a port the system picks, for tests that need a peer
// on this machine: a message server, a server that only accepts, one whose accept queue is
// full. The listener owns the socket and closes it when it goes (or at close()).
//
//   LoopbackListener listener;            // ASSERT_TRUE(listener.listening())
//   connectTo(listener.port()) ... listener.close();   // now nothing listens there

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class LoopbackListener {
public:
    // `backlog` is listen()'s: 0 makes a queue that a single waiting connection fills.
    explicit LoopbackListener(int backlog = 4) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof m_address;
        m_listening =
            m_fd >= 0 &&
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address) == 0 &&
            ::listen(m_fd, backlog) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &size) == 0;
    }
    ~LoopbackListener() { close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // True when the socket is bound and listening.
    bool listening() const { return m_listening; }
    int fd() const { return m_fd; }
    int port() const { return ntohs(m_address.sin_port); }
    // Where to connect to (127.0.0.1 and the port).
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t addressSize() const { return sizeof m_address; }

    // Wakes a thread blocked in accept() on the socket (it returns -1); the socket stays
    // open until close().
    void shutdown() const {
        if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_listening = false;
    }

private:
    int m_fd = -1;
    sockaddr_in m_address{};
    bool m_listening = false;
};
