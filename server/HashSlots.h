#pragma once
// The password hashing slots that logins and registrations share. Hashing is the dearest
// thing the server does (argon2id: ~0.1 s and 64 MiB each), and both requests hold an HTTP
// worker thread while they wait for a slot, so strangers' registrations must not make an
// existing player's login wait: registrations hash in at most `registrationSlots` of the
// slots, a waiting login takes the next free slot before any waiting registration, and at
// most `registrationSeats` registrations are inside at once (hashing or waiting); one more
// is refused at once, so a flood of them holds at most that many worker threads. Any
// thread at once.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace hoofserver {

class HashSlots {
public:
    // At least one of each; registrations hash in no more slots than they have seats.
    HashSlots(int slots, int registrationSlots, int registrationSeats);

    // One slot held for its lifetime (none when it was refused or waited in vain).
    class Slot {
    public:
        Slot() = default;
        ~Slot();
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&&) = delete;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        explicit operator bool() const { return m_owner != nullptr; }

    private:
        friend class HashSlots;
        Slot(HashSlots* owner, bool registration) : m_owner(owner), m_registration(registration) {}
        HashSlots* m_owner = nullptr;
        bool m_registration = false;
    };

    // A slot for a login, or for the server's own hashing: waits up to `wait`.
    Slot forLogin(std::chrono::milliseconds wait);
    // A slot for a registration: refused at once when every registration seat is taken,
    // else waits up to `wait`, behind every waiting login.
    Slot forRegistration(std::chrono::milliseconds wait);

    // Who is inside now, for the tests.
    struct Counts {
        int hashing = 0;
        int registrationsInside = 0;
        int loginsWaiting = 0;
    };
    Counts counts();

private:
    void release(bool registration);

    const int m_slots;
    const int m_registrationSlots;
    const int m_registrationSeats;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_hashing = 0;               // slots held
    int m_registrationsHashing = 0;  // of them by registrations
    int m_registrationsInside = 0;   // registrations hashing or waiting
    int m_loginsWaiting = 0;
};

}  // namespace hoofserver
