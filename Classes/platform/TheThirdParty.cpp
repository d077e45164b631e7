/*
 * Forwards the game's platform requests to one installed JavaSide and turns missing answers into
 * plain values. setJavaSide or useJavaVM stores the side, and each forwarding operation fetches it
 * through getJavaSide. The mutex guards only the stored pointer, not the calls made through it.
 */
#include "platform/TheThirdParty.h"

#include <mutex>

#include "engine/Log.h"
#include "platform/JniJavaSide.h"

namespace {

// A function-local static is built on first use, so the order in which source files initialise
// their globals does not matter.
std::mutex& sideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<JavaSide>& installedSide() {
    static std::shared_ptr<JavaSide> side;
    return side;
}

}  // namespace

void TheThirdParty::setJavaSide(std::shared_ptr<JavaSide> side) {
    std::lock_guard<std::mutex> lock(sideMutex());
    installedSide() = std::move(side);
}

void TheThirdParty::useJavaVM(JavaVM* vm) {
    setJavaSide(vm ? std::make_shared<JniJavaSide>(vm) : nullptr);
}

// Returns a shared copy, so a caller's side stays alive through its call even if another is
// installed meanwhile.
std::shared_ptr<JavaSide> TheThirdParty::getJavaSide() {
    std::lock_guard<std::mutex> lock(sideMutex());
    return installedSide();
}

std::string TheThirdParty::getSdPath() {
    auto side = getJavaSide();
    return side ? side->getSDPath().value_or("") : "";
}

std::string TheThirdParty::get_imsi() {
    auto side = getJavaSide();
    std::string imsi = side ? side->get_imsi().value_or("") : "";
    // Device identifiers never reach the log.
    engine::logDebug("imsi read (%s)", imsi.empty() ? "none" : "present");
    return imsi;
}

std::string TheThirdParty::get_imei() {
    auto side = getJavaSide();
    std::string imei = side ? side->get_imei().value_or("") : "";
    engine::logDebug("imei read (%s)", imei.empty() ? "none" : "present");
    return imei;
}

std::string TheThirdParty::getChannelId() {
    return "1115";
}

std::string TheThirdParty::getChannelName() {
    return "墨川网盟";
}

int TheThirdParty::getVersionCode() {
    auto side = getJavaSide();
    // Two cases end in 1: no side installed, and a side that answers nullopt.
    return side ? side->getVersionCode().value_or(1) : 1;
}

bool TheThirdParty::isNetworkAvailable() {
    auto side = getJavaSide();
    return side ? side->isNetworkAvailable().value_or(false) : false;
}

bool TheThirdParty::isConnectedWIFI() {
    auto side = getJavaSide();
    return side ? side->isWifi().value_or(false) : false;
}

void TheThirdParty::updateGrade() {
    if (auto side = getJavaSide()) side->upGrade();
}

void TheThirdParty::wxShare() {
    if (auto side = getJavaSide()) side->share();
}
