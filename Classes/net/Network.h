#pragma once
// A thin wrapper of one TCP socket for the message link (NetworkManager): open, connect to
// a dotted IPv4 address and port, send everything, receive once, close. A singleton
// handed out as a shared handle: DestroyInstance() drops the process's instance and wakes
// any thread blocked on its socket (a connection under way included), and the socket closes
// when the last holder lets go, so a worker thread never uses a destroyed object. A dropped
// instance opens and connects nothing more. Used by the link's worker threads and the
// main-thread poll.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class Network {
public:
    // The instance, created (with no socket) when there is none.
    static std::shared_ptr<Network> getInstance();
    // Drops the instance: the next getInstance() makes a new one.
    static void DestroyInstance();
    // The instance if there is one; never makes one. The link's worker threads use this, so
    // that an instance the link has dropped stays dropped.
    static std::shared_ptr<Network> current();
    // True while an instance exists.
    static bool hasInstance();
    ~Network();

    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Opens a socket (e.g. AF_INET, SOCK_STREAM, 0); false when it cannot or the instance
    // has been dropped.
    bool Create(int family, int type, int protocol);
    // Remembers the address and connects; `ip` is a dotted IPv4 address or a host name
    // (resolved to IPv4). Gives up after kConnectTimeoutSeconds, or as soon as the instance
    // is dropped. False when not connected.
    bool Connect(const std::string& ip, int port);
    // Connects again to the remembered address.
    bool Connect();
    // Sends all `length` bytes and returns length, or -1 as soon as one send call sends
    // nothing or fails. Never raises SIGPIPE on a closed link.
    int Send(const char* data, int length, int flags = 0);
    // One receive call: the byte count, or -1 when it returned 0 (closed) or failed.
    int Recv(char* buffer, int size, int flags = 0);
    // Shuts the socket down (waking threads blocked on it), closes it, sets -1.
    void Close();

    int getSocket() const { return m_socket; }
    const std::string& getIp() const { return m_ip; }
    int getPort() const { return m_port; }

    static constexpr int kConnectTimeoutSeconds = 5;

private:
    Network() = default;
    // Wakes threads blocked in receive, send or connect on this socket (DestroyInstance).
    void interrupt();
    // Waits up to kConnectTimeoutSeconds for a connection under way: true once it is made.
    bool awaitConnection();

    static std::shared_ptr<Network> m_instance;
    static std::mutex s_instanceMutex;
    // Atomic: the link's worker threads read it while the connecting thread replaces it.
    std::atomic<int> m_socket{-1};
    // Set once by interrupt(); Create and the connection wait check it after touching the
    // socket, so that either they see it or interrupt() sees their socket.
    std::atomic<bool> m_interrupted{false};
    std::string m_ip = "0.0.0.0";
    int m_port = -1;
};
