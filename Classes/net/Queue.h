#pragma once
// A first-in-first-out list shared between threads: writers append copies, a reader waits
// until an item is there and takes the oldest. Used by NetworkManager for the outgoing and
// the incoming texts of the TCP link; owned by value by its user. close() wakes every
// waiting reader for good, so that a thread blocked on the queue can be stopped and joined.
// A queue may be given a capacity: try_put_msg then refuses items beyond it, for a writer
// whose reader may never come.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

template <typename T>
class Queue {
public:
    // Items that may wait at once (try_put_msg); put_msg knows no limit.
    explicit Queue(std::size_t capacity = static_cast<std::size_t>(-1)) : m_capacity(capacity) {}

    // Appends a copy and wakes one waiting reader.
    void put_msg(const T& item) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_items.push_back(item);
            ++m_count;
        }
        m_ready.notify_one();
    }

    // Appends a copy and wakes one waiting reader, unless `capacity` items wait already:
    // then false, and nothing is added.
    bool try_put_msg(const T& item) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_count >= m_capacity) return false;
            m_items.push_back(item);
            ++m_count;
        }
        m_ready.notify_one();
        return true;
    }

    // Waits until an item is there, then takes the oldest: true. False, taking nothing, once
    // the queue is closed.
    bool get_msg(T& item) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return m_count > 0 || m_closed; });
        if (m_closed) return false;
        take(item);
        return true;
    }

    // Ends every wait in get_msg, now and later, until reopen().
    void close() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
    }

    void reopen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = false;
    }

    // Takes the oldest item if there is one; never waits.
    bool try_get_msg(T& item) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count == 0) return false;
        take(item);
        return true;
    }

    std::size_t size() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    void take(T& item) {
        item = m_items.front();
        m_items.pop_front();
        --m_count;
    }

    const std::size_t m_capacity;
    std::deque<T> m_items;
    std::size_t m_count = 0;
    bool m_closed = false;
    std::mutex m_mutex;
    std::condition_variable m_ready;
};
