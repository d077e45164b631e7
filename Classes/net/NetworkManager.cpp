#include "net/NetworkManager.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "frame/GameConfig.h"
#include "net/Network.h"

namespace {

constexpr const char* kPollKey = "NetworkManager::checkSocketLinkState";
constexpr int kPieceSize = 4;
// After a failed receive (link closed or gone) the receiving thread waits this long before
// it tries again, instead of spinning on a dead socket.
constexpr auto kRetryPause = std::chrono::milliseconds(100);

}  // namespace

NetworkManager* NetworkManager::m_instance = nullptr;

NetworkManager* NetworkManager::getInstance() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Owned by the process (its one reference is never released).
        m_instance = new NetworkManager();
        // Registered after the statics the worker threads read were built (Network's at
        // start-up; the log's are never destroyed), so it runs before any of them goes.
        std::atexit([] { m_instance->stop(); });
    });
    return m_instance;
}

void NetworkManager::setBackCallFun(std::function<void(float)> callback, engine::Ref* target) {
    m_linkCallback = std::move(callback);
    m_linkTarget = target;
    CreateInitNetworkThread();
}

void NetworkManager::CreateInitNetworkThread() {
    if (m_waiting) return;
    m_waiting = true;
    m_elapsed = 0;
    // A state left from an earlier link must not end this wait at its first poll.
    m_linkState = kIdle;
    m_stopping = false;
    engine::Director::getInstance().getScheduler()->schedule(
        [this](float dt) { checkSocketLinkState(dt); }, this, kPollKey, kPollInterval, false);
    // The last link's connecting thread has ended or ends at once: its wait is over, and a
    // wait given up dropped its socket.
    std::thread previous;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        previous.swap(pidinit);
    }
    if (previous.joinable()) previous.join();
    const GameConfig& config = GameConfig::getInstance();
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    pidinit = std::thread(&NetworkManager::connectLink, this, config.tcpServerAddress,
                          config.tcpServerPort);
}

void NetworkManager::connectLink(const std::string& address, int port) {
    std::shared_ptr<Network> network = Network::getInstance();
    if (m_stopping) {
        // stop() dropped the instance before this thread made its own: drop that one too.
        Network::DestroyInstance();
        return;
    }
    // A failure is published only once the instance is dropped, so whoever sees kFailed
    // finds no instance left.
    if (!network->Create(AF_INET, SOCK_STREAM, 0)) {
        engine::log("socket init failed");
        Network::DestroyInstance();
        m_linkState = kFailed;
        return;
    }
    m_linkState = kConnecting;
    if (network->Connect(address, port)) {
        m_linkState = kConnected;
        CreateSendMsgThread();
        CreateRecvMsgThread();
    } else {
        engine::log("socket connect failed");
        Network::DestroyInstance();
        m_linkState = kFailed;
    }
}

void NetworkManager::checkSocketLinkState(float) {
    m_elapsed += kPollInterval;
    const int state = m_linkState;
    if (state == kConnected) {
        overLinkHandle();
    } else if (state == kFailed || m_elapsed > kGiveUpAfter) {
        Network::DestroyInstance();
        overLinkHandle();
    }
}

void NetworkManager::overLinkHandle() {
    engine::Director::getInstance().getScheduler()->unschedule(kPollKey, this);
    m_waiting = false;
    // The callback may start a new link: take it out first.
    auto callback = std::move(m_linkCallback);
    engine::RefPtr<engine::Ref> target = std::move(m_linkTarget);
    m_linkCallback = nullptr;
    if (target && callback) callback(-1.0f);
    m_elapsed = 0;
}

void NetworkManager::CreateSendMsgThread() {
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    if (m_stopping || m_sendThreadStarted.exchange(true)) return;
    m_sendQueue.reopen();
    pidsend = std::thread(&NetworkManager::sendLoop, this);
}

void NetworkManager::CreateRecvMsgThread() {
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    if (m_stopping || m_recvThreadStarted.exchange(true)) return;
    pidrecv = std::thread(&NetworkManager::recvLoop, this);
}

void NetworkManager::stop() {
    m_stopping = true;
    // Wakes the three threads: a connection under way or a receive fails, the sender's wait
    // on its queue ends.
    Network::DestroyInstance();
    m_sendQueue.close();
    joinWorkers();
    m_sendThreadStarted = false;
    m_recvThreadStarted = false;
    m_linkState = kIdle;
}

void NetworkManager::joinWorkers() {
    // The connecting thread first: until it has ended it may start the other two.
    std::thread threads[3];
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        threads[0].swap(pidinit);
    }
    if (threads[0].joinable()) threads[0].join();
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        threads[1].swap(pidsend);
        threads[2].swap(pidrecv);
    }
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
}

void NetworkManager::sendLoop() {
    std::string text;
    while (m_sendQueue.get_msg(text)) {
        // The text and its terminating zero byte; with the link's socket gone it fails.
        const std::shared_ptr<Network> network = Network::current();
        const int sent =
            network ? network->Send(text.c_str(), static_cast<int>(text.size()) + 1) : -1;
        if (sent == -1) {
            engine::log("发送失败: sending %zu bytes failed", text.size());
        } else {
            engine::logDebug("发送成功: %zu bytes sent", text.size());
        }
    }
}

void NetworkManager::recvLoop() {
    while (!m_stopping) {
        char piece[kPieceSize];
        const std::shared_ptr<Network> network = Network::current();
        const int count = network ? network->Recv(piece, kPieceSize) : -1;
        if (count <= 0) {
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        engine::logDebug("接收线程: %d bytes received", count);
        if (!m_recvQueue.try_put_msg(std::string(piece, static_cast<std::size_t>(count)))) {
            engine::log("TCP link: %zu pieces arrived that nobody took; the link is closed",
                        kMaxWaitingPieces);
            Network::DestroyInstance();
            m_linkState = kFailed;
        }
    }
}
