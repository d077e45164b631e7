/*
 * Tests two singletons that keep time on background threads and hand their values out as DataHide
 * ciphertext. The clock is set with plain digits and read back through plain(), while the
 * countdown takes and returns ciphertext, so its values are compared in encrypted form, which
 * needs equal plaintexts to encrypt alike. State outlives a test, so the order of steps within
 * each one matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ThreadCount.h"
#include "persistence/ActualCountDown.h"
#include "persistence/DataHide.h"
#include "persistence/SimulationCurTime.h"

namespace {

std::string plain(const std::string& cipher) {
    return DataHide::getInstance()->getDataAsPlaintext(cipher);
}

// The clock is a process-wide singleton that runs for ever once started: one test drives
// its whole life.
TEST(SimulationCurTimeTest, StartsOnceAndAdvancesOneSecondPerSecond) {
    SimulationCurTime* clock = SimulationCurTime::getInstance();
    EXPECT_EQ(clock->getCurSimulationTime(), "");
    EXPECT_FALSE(clock->setCurSimulationTime("12:00"));  // not a number: refused, not started
    EXPECT_EQ(clock->getCurSimulationTime(), "");

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(clock->setCurSimulationTime("1000"));
    EXPECT_EQ(plain(clock->getCurSimulationTime()), "1000");
    // A valid number is refused too once the clock runs; the final 1002 shows that 1000 was kept.
    EXPECT_FALSE(clock->setCurSimulationTime("5"));
    EXPECT_FALSE(clock->setCurSimulationTime(""));

    // Readers on another thread meanwhile see whole values only.
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            // A garbled value would make stoll throw, and an exception leaving the thread ends the
            // process.
            const long long value = std::stoll(plain(clock->getCurSimulationTime()));
            EXPECT_GE(value, 1000);
            EXPECT_LE(value, 1010);
        }
    });
    // Wakes midway between two ticks: 2.5 s after the start gives 1000 + 2, with about half a
    // second to spare either way.
    std::this_thread::sleep_until(started + std::chrono::milliseconds(2500));
    reader.join();
    EXPECT_EQ(plain(clock->getCurSimulationTime()), "1002");
}

TEST(ActualCountDownTest, StartStopAndState) {
    ActualCountDown* countdown = ActualCountDown::getInstance();
    const std::string zero = DataHide::getInstance()->setDataAsCiphertext("0");
    EXPECT_EQ(countdown->getTimerCurSatae(), 0);
    EXPECT_EQ(countdown->getTimerAllTime(), zero);
    EXPECT_EQ(countdown->getTimerCurTime(), zero);

    const std::string sixty = DataHide::getInstance()->setDataAsCiphertext("60");
    ASSERT_TRUE(countdown->startTimer(sixty));
    EXPECT_EQ(countdown->getTimerCurSatae(), 1);
    EXPECT_EQ(countdown->getTimerCurTime(), sixty);
    EXPECT_FALSE(countdown->startTimer(zero));
    EXPECT_EQ(countdown->getTimerAllTime(), sixty);

    // Stopping clears only the remaining time; the total of 60 and state 1 stay until initdata.
    countdown->stopTimer();
    EXPECT_EQ(countdown->getTimerCurTime(), zero);
    EXPECT_EQ(countdown->getTimerAllTime(), sixty);
    EXPECT_EQ(countdown->getTimerCurSatae(), 1);

    countdown->initdata();
    EXPECT_EQ(countdown->getTimerCurSatae(), 0);
    EXPECT_EQ(countdown->getTimerAllTime(), zero);

    // Countdowns after the first reuse its worker: the never-ending threads do not pile up.
    const int threadsBefore = threadCount();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(countdown->startTimer(sixty));
        countdown->initdata();
    }
    // The baseline already counts the first countdown's worker, so one thread per start would show
    // as five more.
    EXPECT_EQ(threadCount(), threadsBefore);
}

}  // namespace
