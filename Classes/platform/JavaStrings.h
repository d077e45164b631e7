#pragma once
// Java strings turned into the game's text (static operations only), for the platform
// bridge: the SD card path, IMSI and IMEI arrive as Java strings. Kept on the platform
// floor so that the frame's helpers (UiTools) do not depend on a Java VM being present.
// Called on the thread that owns `env`, which is the main thread in the game.

#include <string>

#include "platform/JniTypes.h"

class JavaStrings {
public:
    // The Java string's bytes in GB2312, as the Java side encodes them; "" for null (and
    // when the VM cannot give the bytes; no Java exception is left pending).
    static std::string jstringTostring(JNIEnv* env, jstring text);
};
