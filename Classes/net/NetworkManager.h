#pragma once
// The long-lived TCP link to the message server (GameConfig tcpServerAddress and
// tcpServerPort): a connecting thread, a main-thread poll every 0.3 s that waits at most
// 5 s for the outcome and then calls the link callback once, and, once connected, a thread
// that sends queued texts (each followed by one zero byte) and one that queues what
// arrives, in pieces of at most 4 bytes. A process-wide singleton that is never destroyed;
// its worker threads are stopped and joined by stop(), which also runs at exit before any
// object they read is destroyed. The poll and the callback run on the main thread, in the
// Director's scheduler; nothing of this game starts the link.

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Ref.h"
#include "net/Queue.h"

class NetworkManager : public engine::Ref {
public:
    // Link states.
    static constexpr int kIdle = -1;
    static constexpr int kConnecting = 0;
    static constexpr int kConnected = 1;
    static constexpr int kFailed = 2;
    // Seconds between polls, and the wait after which a connection is given up.
    static constexpr float kPollInterval = 0.3f;
    static constexpr float kGiveUpAfter = 5.0f;
    // Pieces (at most 4 bytes each, so 1 MiB) that may wait in the receive queue. Nothing
    // of this game takes them out: a server that sends without end would fill the memory,
    // so the link is closed there instead.
    static constexpr std::size_t kMaxWaitingPieces = 256 * 1024;

    static NetworkManager* getInstance();

    // Stores the link callback (called on the main thread with -1.0 when the wait ends,
    // whatever the outcome; `target` is retained until then) and starts connecting.
    void setBackCallFun(std::function<void(float)> callback, engine::Ref* target);
    template <typename T>
    void setBackCallFun(void (T::*method)(float), T* target) {
        setBackCallFun([target, method](float value) { (target->*method)(value); }, target);
    }

    // Schedules the poll and starts the connecting thread (not while a wait is running). The
    // address is read from GameConfig here, on the main thread.
    void CreateInitNetworkThread();
    // Start the sending and the receiving thread, each at most once.
    void CreateSendMsgThread();
    void CreateRecvMsgThread();
    // The main-thread poll (every 0.3 s while waiting), and the end of the wait.
    void checkSocketLinkState(float dt);
    void overLinkHandle();

    // Queues a text to go out.
    void sendMessage(const std::string& text) { m_sendQueue.put_msg(text); }
    // What has arrived, in the pieces it arrived in.
    Queue<std::string>& getRecvQueue() { return m_recvQueue; }
    // Texts queued and not yet taken by the sending thread.
    std::size_t unsentCount() { return m_sendQueue.size(); }
    int getLinkState() const { return m_linkState; }

    // Drops the link's socket, ends the worker threads and joins them; the link state goes
    // back to idle and queued texts stay. A later link starts them anew. Main thread.
    void stop();

private:
    NetworkManager() = default;
    void connectLink(const std::string& address, int port);
    void joinWorkers();
    void sendLoop();
    void recvLoop();

    static NetworkManager* m_instance;
    Queue<std::string> m_sendQueue;
    Queue<std::string> m_recvQueue{kMaxWaitingPieces};
    std::atomic<bool> m_sendThreadStarted{false};
    std::atomic<bool> m_recvThreadStarted{false};
    std::atomic<bool> m_stopping{false};
    float m_elapsed = 0;  // seconds waited for the connection (main thread)
    std::atomic<int> m_linkState{kIdle};
    std::function<void(float)> m_linkCallback;
    engine::RefPtr<engine::Ref> m_linkTarget;
    bool m_waiting = false;  // the poll is scheduled (main thread)
    // Guards the three threads: the connecting thread starts the other two.
    std::mutex m_threadsMutex;
    std::thread pidinit;
    std::thread pidsend;
    std::thread pidrecv;
};
