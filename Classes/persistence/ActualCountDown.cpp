/*
 * Keeps a countdown's total and current value as enciphered text behind one mutex. The first
 * successful start launches a single worker that only sleeps in one-second waits until the exit
 * handler stops it, and it touches neither value. startTimer needs state 0, which initdata alone
 * restores, so a restart after stopTimer has to go through initdata.
 */
#include "persistence/ActualCountDown.h"

#include <chrono>
#include <cstdlib>

#include "persistence/DataHide.h"

ActualCountDown* ActualCountDown::m_instance = nullptr;

ActualCountDown* ActualCountDown::getInstance() {
    static std::once_flag once;
    // Owned by the process; its worker is joined at exit.
    std::call_once(once, [] {
        m_instance = new ActualCountDown();
        m_instance->initdata();
        std::atexit([] { m_instance->stop(); });
    });
    return m_instance;
}

ActualCountDown::~ActualCountDown() = default;

void ActualCountDown::initdata() {
    const std::string zero = DataHide::getInstance()->setDataAsCiphertext("0");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timerState = 0;
    m_allTime = zero;
    m_curTime = zero;
}

bool ActualCountDown::startTimer(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_timerState != 0) return false;
    m_timerState = 1;
    m_allTime = text;
    m_curTime = text;
    if (!m_workerStarted) {
        m_workerStarted = true;
        pidtimer = std::thread(&ActualCountDown::wait, this);
    }
    return true;
}

void ActualCountDown::stopTimer() {
    const std::string zero = DataHide::getInstance()->setDataAsCiphertext("0");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_curTime = zero;
}

std::string ActualCountDown::getTimerCurTime() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_curTime;
}

std::string ActualCountDown::getTimerAllTime() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_allTime;
}

int ActualCountDown::getTimerCurSatae() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timerState;
}

void ActualCountDown::wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for gives the mutex up while it sleeps, so the getters are not held back. After a plain
    // second the predicate is still false and the loop goes round again.
    while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopping; })) {
    }
}

void ActualCountDown::stop() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // The handle is taken under the lock but joined after it: the worker must lock the mutex
        // again to see m_stopping, so joining while holding it would never return.
        worker.swap(pidtimer);
    }
    m_wake.notify_all();
    if (worker.joinable()) worker.join();
}
