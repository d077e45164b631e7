#pragma once
// The message server side of a TCP link test: listens on 127.0.0.1, accepts the first
// link on a thread of its own and runs `serve` with that link's socket on the same thread.
// Going away shuts the listener and the link down (so that accept and recv return) and
// joins the thread. Declare it after anything `serve` uses, so that it goes first.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "LoopbackListener.h"

class OneClientServer {
public:
    explicit OneClientServer(std::function<void(int client)> serve) : m_serve(std::move(serve)) {
        EXPECT_TRUE(m_listener.listening());
        m_thread = std::thread([this] {
            m_client = accept(m_listener.fd(), nullptr, nullptr);
            if (m_client >= 0) m_serve(m_client);
        });
    }
    ~OneClientServer() {
        m_listener.shutdown();
        if (m_client >= 0) shutdown(m_client, SHUT_RDWR);
        m_thread.join();
        if (m_client >= 0) close(m_client);
    }
    OneClientServer(const OneClientServer&) = delete;
    OneClientServer& operator=(const OneClientServer&) = delete;

    int port() const { return m_listener.port(); }
    // The accepted link's socket; -1 until a client has connected.
    int client() const { return m_client; }

private:
    LoopbackListener m_listener;
    std::function<void(int)> m_serve;
    std::atomic<int> m_client{-1};
    std::thread m_thread;
};
