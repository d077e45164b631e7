#include "persistence/SimulationCurTime.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/Log.h"
#include "frame/MyTools.h"
#include "persistence/DataHide.h"

SimulationCurTime* SimulationCurTime::m_instance = nullptr;

SimulationCurTime* SimulationCurTime::getInstance() {
    static std::once_flag once;
    // Owned by the process; the worker reads only this object and DataHide, which is never
    // destroyed either, and is joined at exit all the same.
    std::call_once(once, [] {
        m_instance = new SimulationCurTime();
        std::atexit([] { m_instance->stop(); });
    });
    return m_instance;
}

SimulationCurTime::~SimulationCurTime() = default;

bool SimulationCurTime::setCurSimulationTime(const std::string& text) {
    if (!text.empty() && !MyTools::isPureDigital(text)) {
        engine::log("SimulationCurTime: start time \"%s\" is not a decimal number", text.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_isRunning) return false;
        const std::string start =
            text.empty() ? MyTools::LLIntToStr(static_cast<long long>(std::time(nullptr))) : text;
        m_curTime = DataHide::getInstance()->setDataAsCiphertext(start);
        // Set before the thread starts, so that a second call can never start a second one.
        m_isRunning = true;
    }
    pidsimulationtime = std::thread([this] { tick(); });
    return true;
}

std::string SimulationCurTime::getCurSimulationTime() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_curTime;
}

void SimulationCurTime::tick() {
    // Paced on the monotonic clock: one second added per second really elapsed, so a
    // changed wall clock neither speeds it up nor holds it back.
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        next += std::chrono::seconds(1);
        if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
        m_curTime = DataHide::getInstance()->CiphertextAddition(m_curTime, 1);
    }
}

void SimulationCurTime::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (pidsimulationtime.joinable()) pidsimulationtime.join();
}
