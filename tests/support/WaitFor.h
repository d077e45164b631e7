#pragma once
// Waiting in a test for something that another thread or process brings about: polls the
// condition every 5 ms until it holds, at most `limit`. True when it held.

#include <chrono>
#include <thread>

template <typename Condition>
bool waitFor(Condition condition,
             std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
