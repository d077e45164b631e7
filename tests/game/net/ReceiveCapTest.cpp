// The TCP link's receive queue is bounded: nothing of the game reads it, so a message
// server that sends without end gets its link closed once the queue is full, and the game
// keeps no more than the queue's capacity.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>

#include "OneClientServer.h"
#include "WaitFor.h"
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

    int port() const { return m_server.port(); }
    std::size_t sent() const { return m_sent; }
    bool closedByClient() const { return m_closedByClient; }

private:
    void flood(int client) {
        const std::string bytes(65536, 'm');
        while (m_sent < kLimit) {
            ssize_t count = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (count <= 0) {
                m_closedByClient = true;
                return;
            }
            m_sent += static_cast<std::size_t>(count);
        }
    }

    std::atomic<std::size_t> m_sent{0};
    std::atomic<bool> m_closedByClient{false};
    OneClientServer m_server{[this](int client) { flood(client); }};
};

// The link callback's target: nothing to do here.
class Target : public engine::Ref {};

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
