/*
 * Converts by calling the string's own getBytes through JNI and copying the resulting array; each
 * failure path clears the pending Java exception and yields "".
 */
#include "platform/JavaStrings.h"

#include <jni.h>

std::string JavaStrings::jstringTostring(JNIEnv* env, jstring text) {
    if (!env || !text) return "";
    // The bytes of the text in GB2312, as the Java side gives them.
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass || env->ExceptionCheck()) {
        env->ExceptionClear();
        return "";
    }
    jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
    // Most JNI functions must not be called while an exception is pending, so it is cleared before
    // the reference is deleted.
    if (!getBytes || env->ExceptionCheck()) {
        env->ExceptionClear();
        env->DeleteLocalRef(stringClass);
        return "";
    }
    jstring encoding = env->NewStringUTF("GB2312");
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(text, getBytes, encoding));
    std::string result;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (bytes) {
        const jsize length = env->GetArrayLength(bytes);
        result.resize(static_cast<std::size_t>(length));
        if (length > 0) {
            env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(result.data()));
        }
    }
    // Local references are otherwise freed only on return to Java, so they would pile up in a
    // long-running native thread.
    if (bytes) env->DeleteLocalRef(bytes);
    if (encoding) env->DeleteLocalRef(encoding);
    env->DeleteLocalRef(stringClass);
    return result;
}
