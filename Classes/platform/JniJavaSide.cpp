#include "platform/JniJavaSide.h"

#include "frame/UiTools.h"

JniJavaSide::JniJavaSide(JavaVM* vm) : m_vm(vm) {}

bool JniJavaSide::threw(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

JniJavaSide::Method JniJavaSide::lookup(const char* name, const char* signature) {
    Method method;
    if (!m_vm) return method;
    void* env = nullptr;
    jint status = m_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_EDETACHED) status = m_vm->AttachCurrentThread(&env, nullptr);
    if (status != JNI_OK || !env) return method;
    method.env = static_cast<JNIEnv*>(env);
    method.type = method.env->FindClass(kClassName);
    // Check for the exception first: a failed lookup leaves one pending.
    if (threw(method.env) || !method.type) {
        method.type = nullptr;
        return method;
    }
    method.id = method.env->GetStaticMethodID(method.type, name, signature);
    if (threw(method.env)) method.id = nullptr;
    return method;
}

std::optional<std::string> JniJavaSide::callString(const char* name) {
    Method m = lookup(name, "()Ljava/lang/String;");
    if (!m.id) {
        if (m.type) m.env->DeleteLocalRef(m.type);
        return std::nullopt;
    }
    auto text = static_cast<jstring>(m.env->CallStaticObjectMethod(m.type, m.id));
    std::string result;
    if (!threw(m.env)) result = UiTools::jstringTostring(m.env, text);
    if (text) m.env->DeleteLocalRef(text);
    m.env->DeleteLocalRef(m.type);
    return result;
}

std::optional<bool> JniJavaSide::callBoolean(const char* name) {
    Method m = lookup(name, "()Z");
    if (!m.id) {
        if (m.type) m.env->DeleteLocalRef(m.type);
        return std::nullopt;
    }
    const jboolean value = m.env->CallStaticBooleanMethod(m.type, m.id);
    const bool failed = threw(m.env);
    m.env->DeleteLocalRef(m.type);
    if (failed) return std::nullopt;
    return value == JNI_TRUE;
}

bool JniJavaSide::callVoid(const char* name) {
    Method m = lookup(name, "()V");
    if (!m.id) {
        if (m.type) m.env->DeleteLocalRef(m.type);
        return false;
    }
    m.env->CallStaticVoidMethod(m.type, m.id);
    threw(m.env);
    m.env->DeleteLocalRef(m.type);
    return true;
}

std::optional<std::string> JniJavaSide::getSDPath() {
    return callString("getSDPath");
}

std::optional<std::string> JniJavaSide::get_imsi() {
    return callString("get_imsi");
}

std::optional<std::string> JniJavaSide::get_imei() {
    return callString("get_imei");
}

std::optional<int> JniJavaSide::getVersionCode() {
    Method m = lookup("getVersionCode", "()I");
    if (!m.id) {
        if (m.type) m.env->DeleteLocalRef(m.type);
        return std::nullopt;
    }
    const jint value = m.env->CallStaticIntMethod(m.type, m.id);
    const bool failed = threw(m.env);
    m.env->DeleteLocalRef(m.type);
    if (failed) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> JniJavaSide::isNetworkAvailable() {
    return callBoolean("JNIisNetworkAvailable");
}

std::optional<bool> JniJavaSide::isWifi() {
    return callBoolean("JNIisWifi");
}

bool JniJavaSide::upGrade() {
    return callVoid("upGrade");
}

bool JniJavaSide::share() {
    return callVoid("share");
}
