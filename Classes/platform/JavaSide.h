#pragma once
// What the game asks of the app's Java part: the save directory, the device's and the SIM's
// identifiers, the version code, the network state, and two actions (check for an update,
// share the screenshot just saved). TheThirdParty is its only caller. Implementations: the
// JNI one (JniJavaSide) on a phone or any host with a Java VM, and the desktop one that the
// desktop and headless front ends install at start-up. All calls come from the main thread.
//
// Every query answers std::nullopt (every action false) when the Java method it stands for
// does not exist; TheThirdParty then gives the game its fallback value.

#include <optional>
#include <string>

class JavaSide {
public:
    virtual ~JavaSide() = default;

    // "getSDPath": the directory for the save files; "" when there is none.
    virtual std::optional<std::string> getSDPath() = 0;
    // "get_imsi" / "get_imei": the identifiers, "" when unknown.
    virtual std::optional<std::string> get_imsi() = 0;
    virtual std::optional<std::string> get_imei() = 0;
    // "getVersionCode": the app's version code.
    virtual std::optional<int> getVersionCode() = 0;
    // "JNIisNetworkAvailable" / "JNIisWifi".
    virtual std::optional<bool> isNetworkAvailable() = 0;
    virtual std::optional<bool> isWifi() = 0;
    // "upGrade" / "share": true when the method exists and was called.
    virtual bool upGrade() = 0;
    virtual bool share() = 0;
};
