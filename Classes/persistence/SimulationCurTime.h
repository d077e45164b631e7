#pragma once
// A clock of the game's own, kept enciphered (DataHide) so that its value cannot be read or
// changed in memory as a plain number. Once started from a moment (seconds since
// 1970-01-01 00:00 UTC) it advances by one second each second on a worker thread, paced by
// the monotonic clock, whatever happens to the device's clock afterwards. A process-wide
// singleton that is never destroyed; its worker thread is stopped and joined at exit, before
// the statics of the process go. Any thread may read it; nothing of this game starts it.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class SimulationCurTime {
public:
    static SimulationCurTime* getInstance();
    virtual ~SimulationCurTime();

    // Starts the clock from `text`, a plain decimal count of seconds, or from the device's
    // current time when `text` is empty. False, and nothing changes, when the clock already
    // runs or when `text` is not a decimal number.
    bool setCurSimulationTime(const std::string& text);
    // The enciphered current time (DataHide::getDataAsPlaintext gives it back); empty
    // before the clock is started.
    std::string getCurSimulationTime();

private:
    SimulationCurTime() = default;
    void tick();
    // Ends the worker thread and joins it (at exit).
    void stop();

    static SimulationCurTime* m_instance;
    std::mutex m_mutex;  // guards m_curTime, m_isRunning and m_stopping
    std::condition_variable m_wake;
    std::string m_curTime;
    bool m_isRunning = false;
    bool m_stopping = false;
    std::thread pidsimulationtime;
};
