// The hashing slots that logins and registrations share: a flood of registrations holds at
// most its seats (more are refused at once, not queued on worker threads), and a login
// waiting beside registrations takes the next free slot.

#include "HashSlots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

using hoofserver::HashSlots;
using std::chrono::hours;
using std::chrono::milliseconds;

// Spins (yielding) until `ready` holds: the other threads are then inside the slots.
template <typename Ready>
void waitUntil(HashSlots& slots, Ready ready) {
    while (!ready(slots.counts()))
        std::this_thread::yield();
}

TEST(HashSlotsTest, RegistrationsPastTheirSeatsAreRefusedAtOnceWhileLoginsStillHash) {
    HashSlots slots(3, 2, 2);
    HashSlots::Slot first = slots.forRegistration(milliseconds(0));
    HashSlots::Slot second = slots.forRegistration(milliseconds(0));
    ASSERT_TRUE(first && second);
    // An hour's wait would hang the test if it queued instead of being refused.
    EXPECT_FALSE(slots.forRegistration(hours(1)));
    HashSlots::Slot login = slots.forLogin(milliseconds(0));
    EXPECT_TRUE(login);
    // Every slot is held now; a seat comes free with its registration's slot.
    EXPECT_FALSE(slots.forLogin(milliseconds(1)));
    { HashSlots::Slot done = std::move(first); }
    EXPECT_TRUE(slots.forRegistration(milliseconds(0)));
}

TEST(HashSlotsTest, AWaitingLoginIsServedBeforeWaitingRegistrations) {
    HashSlots slots(1, 1, 3);
    auto held = std::make_unique<HashSlots::Slot>(slots.forLogin(milliseconds(0)));
    ASSERT_TRUE(*held);
    std::mutex orderMutex;
    std::string order;
    auto note = [&](char who) {
        std::lock_guard lock(orderMutex);
        order += who;
    };
    std::thread registrations[2];
    for (auto& t : registrations) {
        t = std::thread([&] {
            if (HashSlots::Slot s = slots.forRegistration(hours(1))) note('R');
        });
    }
    waitUntil(slots, [](HashSlots::Counts c) { return c.registrationsInside == 2; });
    std::thread login([&] {
        if (HashSlots::Slot s = slots.forLogin(hours(1))) note('L');
    });
    waitUntil(slots, [](HashSlots::Counts c) { return c.loginsWaiting == 1; });
    held.reset();
    login.join();
    for (auto& t : registrations)
        t.join();
    EXPECT_EQ(order, "LRR");
}

}  // namespace
