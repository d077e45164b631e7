#pragma once
// The one place where the game calls across to the app's Java part (static operations
// only): each operation asks the Java side installed at start-up (JavaSide) and answers
// with a fixed fallback when there is none or when it lacks the method, so the game runs
// with no Java part at all. Also holds this build's channel identity. Main thread only;
// the front end installs the side before the first scene starts.

#include <memory>
#include <string>

#include "platform/JavaSide.h"
#include "platform/JniTypes.h"

class TheThirdParty {
public:
    // The save directory; "" when there is none (the save store then uses the settings store).
    static std::string getSdPath();
    // The SIM's IMSI and the device's IMEI; "" when unknown. Both are logged.
    static std::string get_imsi();
    static std::string get_imei();
    // "1115" and "墨川网盟".
    static std::string getChannelId();
    static std::string getChannelName();
    // The app's version code; 1 without a Java part.
    static int getVersionCode();
    // False without a Java part.
    static bool isNetworkAvailable();
    static bool isConnectedWIFI();
    // Ask the Java side to check for a newer version of the app; nothing without one.
    static void updateGrade();
    // Ask the Java side to share the screenshot saved under GameConfig::screenshotFileName
    // in the writable directory; nothing without one.
    static void wxShare();

    // Installs the side that answers (null: no Java part). Chosen once at start-up.
    static void setJavaSide(std::shared_ptr<JavaSide> side);
    // Installs the JNI side on `vm` (the phone's start-up path).
    static void useJavaVM(JavaVM* vm);
    static std::shared_ptr<JavaSide> getJavaSide();
};
