#pragma once
// The account stored on this device, which the title page logs in with by itself: the
// phone number in the settings store under "PlayerAcc", the password in the platform's
// protected credential store under "PlayerPsw". The password never goes to the settings
// store, a dump or a log. Written by the login and registration screens, read by the
// title page and the login form. Static operations only; main thread.
//
// Beside them lies the device token: the cookie "hc_device" the server sets at every good
// login, which spares this device the server's limit on failed logins that strangers can
// run up for an account. The HTTP client keeps it in the credential store under
// "DeviceToken" and sends it with the next logins, also after a restart. One token is
// kept per device, the last good login's, whichever account that was: the server names
// the account in the token and ignores a token of another account, so switching
// accounts needs nothing here and the next good login replaces it.

#include <string>

class AccountStore {
public:
    static constexpr const char* kAccountKey = "PlayerAcc";    // settings store
    static constexpr const char* kPasswordName = "PlayerPsw";  // credential store
    static constexpr const char* kDeviceCookie = "hc_device";
    static constexpr const char* kDeviceTokenName = "DeviceToken";  // credential store

    // The stored phone number; "" when none.
    static std::string getAccount();
    // The stored password; "" when none (or when the credential file is refused).
    static std::string getPassword();
    // Stores both (the password replaces the old one; an empty one is forgotten).
    static void save(const std::string& account, const std::string& password);
    // Has the HTTP client keep the device token (stored, loaded and sent with logins);
    // before every login, as the title page and the login form send them.
    static void keepDeviceToken();
};
