#pragma once
// The account stored on this device, which the title page logs in with by itself: the
// phone number in the settings store under "PlayerAcc", the password in the platform's
// protected credential store under "PlayerPsw". The password never goes to the settings
// store, a dump or a log. Written by the login and registration screens, read by the
// title page and the login form. Static operations only; main thread.

#include <string>

class AccountStore {
public:
    static constexpr const char* kAccountKey = "PlayerAcc";    // settings store
    static constexpr const char* kPasswordName = "PlayerPsw";  // credential store

    // The stored phone number; "" when none.
    static std::string getAccount();
    // The stored password; "" when none (or when the credential file is refused).
    static std::string getPassword();
    // Stores both (the password replaces the old one; an empty one is forgotten).
    static void save(const std::string& account, const std::string& password);
};
