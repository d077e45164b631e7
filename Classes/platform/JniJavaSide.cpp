/*
 * Calls static Java methods over JNI with a fresh lookup each time. Each operation passes a Java
 * method name to callString, callBoolean or callVoid, while getVersionCode takes the same steps
 * itself: build a Method on the stack, check found(), call, then ask threw(). That order matters,
 * because env(), type() and id() are usable only once found() is true, and a pending exception
 * must be cleared before ordinary JNI calls go on. The only state kept between calls is the VM
 * pointer.
 */
#include "platform/JniJavaSide.h"

#include <jni.h>

#include "platform/JavaStrings.h"

namespace {

// One static method of the Java class, looked up for one call. A Method with no id (and
// no pending exception) when it is missing; the destructor deletes the class reference.
class Method {
public:
    Method(JavaVM* vm, const char* name, const char* signature);
    ~Method() {
        if (m_type) m_env->DeleteLocalRef(m_type);
    }
    // Not copyable: two copies would delete the same local class reference.
    Method(const Method&) = delete;
    Method& operator=(const Method&) = delete;

    bool found() const { return m_id != nullptr; }
    JNIEnv* env() const { return m_env; }
    jclass type() const { return m_type; }
    jmethodID id() const { return m_id; }
    // True (and the exception cleared) when the last call threw.
    bool threw() const { return threw(m_env); }
    static bool threw(JNIEnv* env) {
        if (!env->ExceptionCheck()) return false;
        env->ExceptionClear();
        return true;
    }

private:
    JNIEnv* m_env = nullptr;
    jclass m_type = nullptr;
    jmethodID m_id = nullptr;
};

Method::Method(JavaVM* vm, const char* name, const char* signature) {
    if (!vm) return;
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    // A thread unknown to the VM has no JNIEnv, so GetEnv reports JNI_EDETACHED and attaching
    // supplies one. Nothing here detaches it again, so later calls on that thread get their env
    // from GetEnv directly.
    if (status == JNI_EDETACHED) status = vm->AttachCurrentThread(&env, nullptr);
    if (status != JNI_OK || !env) return;
    m_env = static_cast<JNIEnv*>(env);
    m_type = m_env->FindClass(JniJavaSide::kClassName);
    // Check for the exception first: a failed lookup leaves one pending.
    if (threw(m_env) || !m_type) {
        m_type = nullptr;
        return;
    }
    m_id = m_env->GetStaticMethodID(m_type, name, signature);
    // The class reference stays set when only the method is missing, so the destructor still
    // deletes it.
    if (threw(m_env)) m_id = nullptr;
}

// nullopt means that the lookup failed. A call that threw gives an empty string instead, as result
// is then never filled.
std::optional<std::string> callString(JavaVM* vm, const char* name) {
    Method m(vm, name, "()Ljava/lang/String;");
    if (!m.found()) return std::nullopt;
    auto text = static_cast<jstring>(m.env()->CallStaticObjectMethod(m.type(), m.id()));
    std::string result;
    if (!m.threw()) result = JavaStrings::jstringTostring(m.env(), text);
    if (text) m.env()->DeleteLocalRef(text);
    return result;
}

std::optional<bool> callBoolean(JavaVM* vm, const char* name) {
    Method m(vm, name, "()Z");
    if (!m.found()) return std::nullopt;
    const jboolean value = m.env()->CallStaticBooleanMethod(m.type(), m.id());
    if (m.threw()) return std::nullopt;
    return value == JNI_TRUE;
}

bool callVoid(JavaVM* vm, const char* name) {
    Method m(vm, name, "()V");
    if (!m.found()) return false;
    m.env()->CallStaticVoidMethod(m.type(), m.id());
    // Called for its side effect, clearing the exception; the result true says only that the
    // method was found and called.
    m.threw();
    return true;
}

}  // namespace

JniJavaSide::JniJavaSide(JavaVM* vm) : m_vm(vm) {}

std::optional<std::string> JniJavaSide::getSDPath() {
    return callString(m_vm, "getSDPath");
}

std::optional<std::string> JniJavaSide::get_imsi() {
    return callString(m_vm, "get_imsi");
}

std::optional<std::string> JniJavaSide::get_imei() {
    return callString(m_vm, "get_imei");
}

std::optional<int> JniJavaSide::getVersionCode() {
    Method m(m_vm, "getVersionCode", "()I");
    if (!m.found()) return std::nullopt;
    const jint value = m.env()->CallStaticIntMethod(m.type(), m.id());
    if (m.threw()) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> JniJavaSide::isNetworkAvailable() {
    // The Java name differs from the C++ one here; the string is matched at run time, so a renamed
    // Java method still compiles and then answers nullopt.
    return callBoolean(m_vm, "JNIisNetworkAvailable");
}

std::optional<bool> JniJavaSide::isWifi() {
    return callBoolean(m_vm, "JNIisWifi");
}

bool JniJavaSide::upGrade() {
    return callVoid(m_vm, "upGrade");
}

bool JniJavaSide::share() {
    return callVoid(m_vm, "share");
}
