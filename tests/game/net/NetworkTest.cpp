#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "LoopbackListener.h"
#include "OneClientServer.h"
#include "ThreadCount.h"
#include "WaitFor.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "frame/GameConfig.h"
#include "net/Network.h"
#include "net/NetworkManager.h"
#include "net/Queue.h"

namespace {

using namespace std::chrono_literals;

// A message server on 127.0.0.1 for one client: records what arrives, sends on demand.
class MessageServer {
public:
    int port() const { return m_server.port(); }
    std::string received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    void sendToClient(const std::string& bytes) {
        ASSERT_EQ(send(m_server.client(), bytes.data(), bytes.size(), 0),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    void record(int client) {
        char buffer[256];
        ssize_t count;
        while ((count = recv(client, buffer, sizeof buffer, 0)) > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.append(buffer, static_cast<std::size_t>(count));
        }
    }

    std::mutex m_mutex;
    std::string m_received;
    OneClientServer m_server{[this](int client) { record(client); }};
};

// A port on which nothing listens.
int closedPort() {
    LoopbackListener listener;
    EXPECT_TRUE(listener.listening());
    return listener.port();
}

class LinkWatcher : public engine::Ref {
public:
    // The value is -1 after a success as well as after a failure, so the tests tell the two apart
    // by whether a Network instance exists at the moment of the call.
    void onLink(float value) {
        ++calls;
        lastValue = value;
        networkExisted = Network::hasInstance();
    }
    int calls = 0;
    float lastValue = 0;
    // Starts as true so that a test expecting false passes only if the callback really ran.
    bool networkExisted = true;
};

// What the link queues until at least `count` bytes have arrived, each piece 1-4 bytes.
std::string receiveAtLeast(NetworkManager& manager, std::size_t count) {
    std::string arrived;
    EXPECT_TRUE(waitFor([&] {
        std::string piece;
        while (manager.getRecvQueue().try_get_msg(piece)) {
            EXPECT_GE(piece.size(), 1u);
            EXPECT_LE(piece.size(), 4u);
            arrived += piece;
        }
        return arrived.size() >= count;
    }));
    return arrived;
}

// A text goes out to `server` and its answer comes back in: both worker threads serve
// the link to it (not an earlier link's closed socket).
void expectTheLinkCarriesTexts(NetworkManager& manager, MessageServer& server) {
    manager.sendMessage("hi");
    ASSERT_TRUE(waitFor([&] { return server.received().size() >= 3; }));
    EXPECT_EQ(server.received(), std::string("hi\0", 3));
    server.sendToClient("ok");
    EXPECT_EQ(receiveAtLeast(manager, 2), "ok");
}

// Main-loop frames of 1/60 s through the Director's scheduler.
void frames(int count) {
    for (int i = 0; i < count; ++i)
        engine::Director::getInstance().getScheduler()->update(1 / 60.0f);
}

// A watcher that the test holds (the manager holds it too until its callback).
engine::RefPtr<LinkWatcher> heldWatcher() {
    engine::RefPtr<LinkWatcher> watcher(new LinkWatcher());
    watcher->release();
    return watcher;
}

// Starts the manager's link to 127.0.0.1:`port`, `watcher` told at the first poll.
void startLink(NetworkManager& manager, int port, LinkWatcher* watcher) {
    GameConfig::getInstance().tcpServerPort = port;
    manager.setBackCallFun(&LinkWatcher::onLink, watcher);
}

// The link connects, and the frames up to its first poll (0.3 s) run.
bool connectsAndIsPolled(NetworkManager& manager) {
    if (!waitFor([&] { return manager.getLinkState() == NetworkManager::kConnected; }))
        return false;
    frames(18);
    return true;
}

TEST(QueueTest, HandsItemsAcrossThreadsInOrder) {
    Queue<std::string> queue;
    std::thread writer([&] {
        for (int i = 0; i < 500; ++i)
            queue.put_msg(std::to_string(i));
    });
    // Reading starts while the writer may still be putting items, so both the waiting and the
    // order are tested.
    for (int i = 0; i < 500; ++i) {
        std::string item;
        queue.get_msg(item);  // waits for the writer
        EXPECT_EQ(item, std::to_string(i));
    }
    writer.join();
    std::string item;
    // The writer has been joined and all 500 items taken, so the non-waiting form must report an
    // empty queue instead of blocking.
    EXPECT_FALSE(queue.try_get_msg(item));
    EXPECT_EQ(queue.size(), 0u);
}

TEST(QueueTest, CloseEndsAWaitingReaderAndReopenServesAgain) {
    Queue<int> queue;
    std::atomic<bool> woke{false};
    std::thread reader([&] {
        int item = 0;
        EXPECT_FALSE(queue.get_msg(item));
        woke = true;
    });
    queue.close();
    reader.join();
    EXPECT_TRUE(woke);
    queue.reopen();
    queue.put_msg(7);
    int item = 0;
    EXPECT_TRUE(queue.get_msg(item));
    EXPECT_EQ(item, 7);
}

// The manager is a process-wide singleton whose threads run until it is stopped (at the
// latest at exit): one test per process drives a whole link (CTest runs every test in a
// process of its own), and each ends with its link's threads still running, so that the
// process's exit stops them.
TEST(NetworkManagerTest, UnreachableServerGivesUpOnceAtTheFirstPoll) {
    GameConfig::getInstance().reset();
    // The port has to be in the configuration before the callback is registered, since the test
    // makes no further call to start the link.
    GameConfig::getInstance().tcpServerPort = closedPort();
    NetworkManager* manager = NetworkManager::getInstance();
    auto* watcher = new LinkWatcher();
    manager->setBackCallFun(&LinkWatcher::onLink, watcher);
    watcher->release();  // the manager holds it until the callback
    ASSERT_TRUE(waitFor([&] { return manager->getLinkState() == NetworkManager::kFailed; }));
    EXPECT_FALSE(Network::hasInstance());

    // The manager lets go of the watcher at the callback. This reference keeps the object alive
    // for the checks that follow.
    engine::RefPtr<LinkWatcher> keep(watcher);
    frames(17);  // 0.283 s: no poll yet
    EXPECT_EQ(watcher->calls, 0);
    frames(1);  // 0.3 s: the first poll
    EXPECT_EQ(watcher->calls, 1);
    EXPECT_EQ(watcher->lastValue, -1.0f);
    EXPECT_FALSE(watcher->networkExisted);
    // Ten more seconds, or 33 poll intervals, must not repeat the callback.
    frames(600);
    EXPECT_EQ(watcher->calls, 1);
}

TEST(NetworkManagerTest, ConnectsSendsZeroTerminatedAndQueuesPiecesOfFour) {
    MessageServer server;
    GameConfig::getInstance().reset();
    GameConfig::getInstance().tcpServerAddress = "127.0.0.1";
    NetworkManager* manager = NetworkManager::getInstance();
    engine::RefPtr<LinkWatcher> watcher = heldWatcher();
    startLink(*manager, server.port(), watcher.get());
    ASSERT_TRUE(connectsAndIsPolled(*manager));
    EXPECT_EQ(watcher->calls, 1);
    EXPECT_EQ(watcher->lastValue, -1.0f);
    EXPECT_TRUE(watcher->networkExisted);

    manager->sendMessage("ab");
    ASSERT_TRUE(waitFor([&] { return server.received().size() >= 3; }));
    EXPECT_EQ(server.received(), std::string("ab\0", 3));
    manager->sendMessage("");
    ASSERT_TRUE(waitFor([&] { return server.received().size() >= 4; }));
    EXPECT_EQ(server.received(), std::string("ab\0\0", 4));

    EXPECT_EQ(manager->getRecvQueue().size(), 0u);
    const std::string sent("abcdefghij\0kl", 13);
    server.sendToClient(sent);
    EXPECT_EQ(receiveAtLeast(*manager, sent.size()), sent);
    // Then a server that says nothing: the link stays, and the receiving thread, back on the
    // silent socket, queues nothing of its own: what the server sends next comes alone.
    EXPECT_EQ(manager->getLinkState(), NetworkManager::kConnected);
    server.sendToClient("mn");
    EXPECT_EQ(receiveAtLeast(*manager, 2), "mn");
    EXPECT_EQ(manager->getLinkState(), NetworkManager::kConnected);

    // Once the link's socket is dropped, the worker threads must not bring an instance back.
    // The sender takes the second text only when it is done with the first.
    Network::DestroyInstance();
    manager->sendMessage("cd");
    manager->sendMessage("ef");
    ASSERT_TRUE(waitFor([&] { return manager->unsentCount() == 0; }));
    EXPECT_FALSE(Network::hasInstance());
    EXPECT_EQ(server.received(), std::string("ab\0\0", 4));
}

TEST(NetworkManagerTest, ASecondLinkTakesOverTheRunningWorkerThreads) {
    MessageServer first;
    MessageServer second;
    GameConfig::getInstance().reset();
    NetworkManager* manager = NetworkManager::getInstance();
    engine::RefPtr<LinkWatcher> watcher = heldWatcher();
    startLink(*manager, first.port(), watcher.get());
    ASSERT_TRUE(connectsAndIsPolled(*manager));
    ASSERT_EQ(watcher->calls, 1);
    // Both worker threads run on the first link: a text goes out, one comes in, and the
    // receiving thread goes back to the first server's socket.
    manager->sendMessage("a");
    ASSERT_TRUE(waitFor([&] { return first.received() == std::string("a\0", 2); }));
    first.sendToClient("z");
    EXPECT_EQ(receiveAtLeast(*manager, 1), "z");

    startLink(*manager, second.port(), watcher.get());
    ASSERT_TRUE(connectsAndIsPolled(*manager));
    EXPECT_EQ(watcher->calls, 2);

    expectTheLinkCarriesTexts(*manager, second);
}

TEST(NetworkManagerTest, StopJoinsTheWorkerThreadsAndTheNextLinkStartsThemAgain) {
    auto first = std::make_unique<MessageServer>();
    MessageServer second;
    const int before = threadCount();
    GameConfig::getInstance().reset();
    NetworkManager* manager = NetworkManager::getInstance();
    engine::RefPtr<LinkWatcher> watcher = heldWatcher();
    startLink(*manager, first->port(), watcher.get());
    ASSERT_TRUE(connectsAndIsPolled(*manager));
    // The sender waits on its queue, the receiver on the first server's socket.
    ASSERT_TRUE(waitFor([&] { return threadCount() == before + 2; }));

    manager->stop();
    EXPECT_FALSE(Network::hasInstance());
    EXPECT_EQ(manager->getLinkState(), NetworkManager::kIdle);
    first.reset();  // its thread ends with it
    EXPECT_EQ(threadCount(), before - 1) << "a worker thread outlived stop()";

    startLink(*manager, second.port(), watcher.get());
    ASSERT_TRUE(connectsAndIsPolled(*manager));
    EXPECT_EQ(watcher->calls, 2);
    expectTheLinkCarriesTexts(*manager, second);
}

TEST(NetworkManagerTest, AConnectionThatHangsIsGivenUpAtTheSeventeenthPoll) {
    // A listener whose accept queue is full drops further connection requests unanswered.
    LoopbackListener listener(0);
    ASSERT_TRUE(listener.listening());
    const int filler = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(filler, listener.address(), listener.addressSize()), 0);

    GameConfig::getInstance().reset();
    NetworkManager* manager = NetworkManager::getInstance();
    engine::RefPtr<LinkWatcher> watcher = heldWatcher();
    startLink(*manager, listener.port(), watcher.get());
    ASSERT_TRUE(waitFor([&] { return manager->getLinkState() == NetworkManager::kConnecting; }));
    frames(16 * 18 + 12);  // 16 polls: 4.8 s waited
    EXPECT_EQ(watcher->calls, 0);
    EXPECT_EQ(manager->getLinkState(), NetworkManager::kConnecting);
    frames(6);  // the 17th poll: 5.1 s
    EXPECT_EQ(watcher->calls, 1);
    EXPECT_EQ(watcher->lastValue, -1.0f);
    EXPECT_FALSE(watcher->networkExisted);
    close(filler);
}

TEST(NetworkTest, SendAndReceiveOnAClosedLinkFailWithoutKillingTheProcess) {
    Network::DestroyInstance();  // a fresh instance, whatever ran before in this process
    // This shared pointer keeps the object usable after DestroyInstance has removed it from the
    // singleton, which the last lines of the test depend on.
    std::shared_ptr<Network> network = Network::getInstance();
    EXPECT_EQ(network->getIp(), "0.0.0.0");
    EXPECT_EQ(network->getPort(), -1);
    EXPECT_EQ(network->getSocket(), -1);
    EXPECT_FALSE(network->Connect());  // no socket yet
    {
        MessageServer server;
        ASSERT_TRUE(network->Create(AF_INET, SOCK_STREAM, 0));
        ASSERT_TRUE(network->Connect("127.0.0.1", server.port()));
        EXPECT_EQ(network->getIp(), "127.0.0.1");
        EXPECT_EQ(network->Send("xyz", 3), 3);
        ASSERT_TRUE(waitFor([&] { return server.received() == "xyz"; }));
    }
    // The server is gone: a write to the dead link reports -1 (SIGPIPE would end the test).
    int result = 0;
    // The first write after the peer has closed can still succeed, because the kernel accepts the
    // bytes before the reset comes back. The pauses leave up to about 100 ms for the error to
    // show.
    for (int i = 0; i < 50 && result != -1; ++i) {
        result = network->Send("more", 4);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(result, -1);
    char buffer[4];
    EXPECT_EQ(network->Recv(buffer, 4), -1);
    EXPECT_FALSE(network->Connect("not an address", 1));
    Network::DestroyInstance();
    EXPECT_FALSE(Network::hasInstance());
    network->Close();
    EXPECT_EQ(network->getSocket(), -1);
}

}  // namespace
