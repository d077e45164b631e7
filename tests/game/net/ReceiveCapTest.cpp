// The TCP link's receive queue is bounded: nothing of the game reads it, so a message
// server that sends without end gets its link closed once the queue is full, and the game
// keeps no more than the queue's capacity.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/Ref.h"
#include "frame/GameConfig.h"
#include "net/Network.h"
#include "net/NetworkManager.h"
#include "net/Queue.h"

namespace {

using namespace std::chrono_literals;

// Accepts one link and sends to it as fast as it takes, up to 64 MiB (so that a client
// without a bound cannot take the machine's memory), until the link is closed.
class FloodingServer {
public:
    static constexpr std::size_t kLimit = std::size_t{64} << 20;

    FloodingServer() {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_listener, 4), 0);
        socklen_t size = sizeof address;
        EXPECT_EQ(getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { flood(); });
    }
    ~FloodingServer() {
        shutdown(m_listener, SHUT_RDWR);
        if (m_client >= 0) shutdown(m_client, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
        if (m_client >= 0) close(m_client);
    }
    int port() const { return m_port; }
    std::size_t sent() const { return m_sent; }
    bool closedByClient() const { return m_closedByClient; }

private:
    void flood() {
        m_client = accept(m_listener, nullptr, nullptr);
        if (m_client < 0) return;
        const std::string bytes(65536, 'm');
        while (m_sent < kLimit) {
            ssize_t count = send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (count <= 0) {
                m_closedByClient = true;
                return;
            }
            m_sent += static_cast<std::size_t>(count);
        }
    }

    int m_listener = -1;
    std::atomic<int> m_client{-1};
    int m_port = 0;
    std::atomic<std::size_t> m_sent{0};
    std::atomic<bool> m_closedByClient{false};
    std::thread m_thread;
};

// The link callback's target: nothing to do here.
class Target : public engine::Ref {};

template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace

TEST(QueueTest, ACapacityRefusesItemsBeyondItUntilOneIsTaken) {
    Queue<int> queue(2);
    EXPECT_TRUE(queue.try_put_msg(1));
    EXPECT_TRUE(queue.try_put_msg(2));
    EXPECT_FALSE(queue.try_put_msg(3));
    EXPECT_EQ(queue.size(), 2u);
    int item = 0;
    ASSERT_TRUE(queue.try_get_msg(item));
    EXPECT_EQ(item, 1);
    EXPECT_TRUE(queue.try_put_msg(4));
    ASSERT_TRUE(queue.try_get_msg(item));
    EXPECT_EQ(item, 2);
    ASSERT_TRUE(queue.try_get_msg(item));
    EXPECT_EQ(item, 4) << "a refused item is not kept";
}

// One link per process (the manager is a process-wide singleton; CTest runs each test in
// a process of its own).
TEST(NetworkManagerTest, AServerThatSendsWithoutEndHasItsLinkClosedAtTheQueuesCapacity) {
    FloodingServer server;
    GameConfig::getInstance().reset();
    GameConfig::getInstance().tcpServerAddress = "127.0.0.1";
    GameConfig::getInstance().tcpServerPort = server.port();
    NetworkManager* manager = NetworkManager::getInstance();
    engine::RefPtr<Target> target(new Target());
    target->release();
    manager->setBackCallFun([](float) {}, target.get());

    ASSERT_TRUE(waitFor([&] { return server.closedByClient(); }, 60000ms))
        << "the link took " << server.sent() << " bytes and stayed open";
    EXPECT_EQ(manager->getRecvQueue().size(), NetworkManager::kMaxWaitingPieces);
    EXPECT_EQ(manager->getLinkState(), NetworkManager::kFailed);
    EXPECT_FALSE(Network::hasInstance());
    EXPECT_LT(server.sent(), FloodingServer::kLimit / 2);
}
