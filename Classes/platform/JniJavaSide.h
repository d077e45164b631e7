#pragma once
// The Java side reached through JNI: every operation looks up one static method of the
// class "com/tovelk/hoofcharge/hoofcharge" by name and signature and calls it. A lookup
// that fails (no class, no such method, wrong signature) or a call that throws leaves no
// Java exception pending and answers "missing", so TheThirdParty falls back. Made by
// TheThirdParty::useJavaVM and shared through it; the VM belongs to the platform. Main
// thread only; a thread that is not attached to the VM yet is attached on first use.

#include <optional>
#include <string>

#include "platform/JavaSide.h"
#include "platform/JniTypes.h"

class JniJavaSide : public JavaSide {
public:
    static constexpr const char* kClassName = "com/tovelk/hoofcharge/hoofcharge";

    explicit JniJavaSide(JavaVM* vm);

    std::optional<std::string> getSDPath() override;
    std::optional<std::string> get_imsi() override;
    std::optional<std::string> get_imei() override;
    std::optional<int> getVersionCode() override;
    std::optional<bool> isNetworkAvailable() override;
    std::optional<bool> isWifi() override;
    bool upGrade() override;
    bool share() override;

private:
    JavaVM* m_vm;
};
