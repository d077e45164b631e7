#pragma once
// The total and the current value of a countdown, both kept enciphered (DataHide), and its
// state (0 idle, 1 started). A process-wide singleton that is never destroyed; its worker
// thread is stopped and joined at exit. The worker only wakes once a second: how the
// current value should advance is for the screen that one day uses it; nothing of this
// game starts it.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class ActualCountDown {
public:
    static ActualCountDown* getInstance();
    virtual ~ActualCountDown();

    // State 0; total and current both the enciphered "0".
    void initdata();
    // `text` is already enciphered by the caller. False, and nothing changes, unless idle.
    // The worker thread starts with the first countdown and serves every later one: it runs
    // until exit, so one per start would pile up.
    bool startTimer(const std::string& text);
    // The current value becomes the enciphered "0"; the state and the total stay.
    void stopTimer();
    std::string getTimerCurTime();
    std::string getTimerAllTime();
    int getTimerCurSatae();

private:
    ActualCountDown() = default;
    void wait();
    // Ends the worker thread and joins it (at exit).
    void stop();

    static ActualCountDown* m_instance;
    std::mutex m_mutex;  // guards the five fields below
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::string m_allTime;
    std::string m_curTime;
    int m_timerState = 0;
    bool m_workerStarted = false;
    std::thread pidtimer;
};
