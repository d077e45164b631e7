/*
 * Counts slot holders under one mutex and makes callers wait on one condition variable until their
 * own condition holds. A successful wait returns a Slot whose destructor calls release(), so the
 * HashSlots must outlive each Slot it hands out.
 */
#include "HashSlots.h"

#include <algorithm>

namespace hoofserver {

// m_slots is declared first, so the clamp can read it: 4 slots, 8 registration slots and 2 seats
// give min(4, 2) = 2.
HashSlots::HashSlots(int slots, int registrationSlots, int registrationSeats)
    : m_slots(std::max(1, slots)),
      m_registrationSlots(
          std::clamp(registrationSlots, 1, std::min(m_slots, std::max(1, registrationSeats)))),
      m_registrationSeats(std::max(1, registrationSeats)) {}

HashSlots::Slot::~Slot() {
    if (m_owner) m_owner->release(m_registration);
}

HashSlots::Slot::Slot(Slot&& other) noexcept
    : m_owner(other.m_owner), m_registration(other.m_registration) {
    // Empties the source, so one slot is not released twice.
    other.m_owner = nullptr;
}

HashSlots::Slot HashSlots::forLogin(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    // Raised before the wait, because a nonzero count holds registrations back.
    ++m_loginsWaiting;
    const bool free = m_freed.wait_for(lock, wait, [this] { return m_hashing < m_slots; });
    --m_loginsWaiting;
    if (!free) {
        // A registration may have held back for this login.
        m_freed.notify_all();
        return {};
    }
    // wait_for returns with the mutex held, so no other thread takes the slot first.
    ++m_hashing;
    return {this, false};
}

HashSlots::Slot HashSlots::forRegistration(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    if (m_registrationsInside >= m_registrationSeats) return {};
    ++m_registrationsInside;
    const bool free = m_freed.wait_for(lock, wait, [this] {
        return m_hashing < m_slots && m_registrationsHashing < m_registrationSlots &&
               m_loginsWaiting == 0;
    });
    if (!free) {
        // Only the seat is returned, as no slot was counted yet.
        --m_registrationsInside;
        return {};
    }
    ++m_hashing;
    ++m_registrationsHashing;
    return {this, true};
}

HashSlots::Counts HashSlots::counts() {
    std::lock_guard lock(m_mutex);
    return {m_hashing, m_registrationsInside, m_loginsWaiting};
}

void HashSlots::release(bool registration) {
    {
        std::lock_guard lock(m_mutex);
        --m_hashing;
        if (registration) {
            --m_registrationsHashing;
            --m_registrationsInside;
        }
    }
    // Logins and registrations wait on different conditions: wake them all to look.
    m_freed.notify_all();
}

}  // namespace hoofserver
