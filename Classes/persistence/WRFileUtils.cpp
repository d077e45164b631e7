#include "persistence/WRFileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "persistence/CBm53AES.h"
#include "platform/TheThirdParty.h"

namespace {

std::unique_ptr<WRFileUtils>& instanceSlot() {
    static std::unique_ptr<WRFileUtils> instance;
    return instance;
}

bool isPlainName(const std::string& text) {
    return text.find('/') == std::string::npos && text.find("..") == std::string::npos &&
           text.find('\0') == std::string::npos;
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Why the thing at `path` cannot hold a stored value; "" when it can (or is absent).
std::string unusableReason(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "";
    if (!S_ISREG(info.st_mode)) return "is not a file";
    if (static_cast<std::size_t>(info.st_size) > WRFileUtils::kMaxItemBytes)
        return "is too large (" + std::to_string(info.st_size) + " bytes)";
    return "";
}

}  // namespace

WRFileUtils* WRFileUtils::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new WRFileUtils());
    return slot.get();
}

void WRFileUtils::destroyInstance() {
    instanceSlot().reset();
}

WRFileUtils::WRFileUtils() {
    m_sdPath = TheThirdParty::getSdPath();
    if (!m_sdPath.empty()) m_sdPath += "/";
    m_imei = fileSafeImei(TheThirdParty::get_imei());
    engine::logDebug("in WRFileUtils::WRFileUtils m_sdPath = %s", m_sdPath.c_str());
}

std::string WRFileUtils::fileSafeImei(const std::string& imei) {
    if (isPlainName(imei)) return imei;
    std::string name = "~";
    name += CBm53AES::strToHex(imei);
    return name;
}

std::string WRFileUtils::pathFor(const std::string& key) const {
    if (key.empty() || !isPlainName(key)) return "";
    return m_sdPath + key + m_imei + "2154.jar";
}

std::string WRFileUtils::getFileByName(const std::string& key) {
    if (m_sdPath.empty()) {
        std::string value = engine::UserDefault::getInstance().getStringForKey(key);
        if (value.size() <= kMaxItemBytes) return value;
        moveAside(key, "is too large (" + std::to_string(value.size()) + " bytes)");
        return "";
    }
    const std::string path = pathFor(key);
    if (path.empty()) {
        engine::log("WRFileUtils: refused item key \"%s\": not a plain name", key.c_str());
        return "";
    }
    const std::string unusable = unusableReason(path);
    if (!unusable.empty()) {
        moveAside(key, unusable);
        return "";
    }
    auto bytes = engine::FileUtils::readFile(path);
    if (!bytes) {
        engine::logDebug("文件不存在或者打开文件失败");
        return "";
    }
    return *bytes;
}

bool WRFileUtils::saveFile(const std::string& key, const std::string& value,
                           const std::string& mode) {
    const bool replace =
        mode == "w" || mode == "w+" || mode == "wb" || mode == "wb+" || mode == "w+b";
    const bool append =
        mode == "a" || mode == "a+" || mode == "ab" || mode == "ab+" || mode == "a+b";
    if (!replace && !append) {
        engine::log("WRFileUtils: refused to save \"%s\" with open mode \"%s\"", key.c_str(),
                    mode.c_str());
        return false;
    }
    if (m_sdPath.empty()) {
        auto& settings = engine::UserDefault::getInstance();
        settings.setStringForKey(key, append ? settings.getStringForKey(key) + value : value);
        return true;
    }
    const std::string path = pathFor(key);
    if (path.empty()) {
        engine::log("WRFileUtils: refused item key \"%s\": not a plain name", key.c_str());
        return false;
    }
    // Neither the value nor the path (its name holds the device id) is logged.
    engine::logDebug("savefile key=%s", key.c_str());
    std::string bytes = value;
    if (append) bytes = engine::FileUtils::readFile(path).value_or("") + value;
    if (!engine::FileUtils::writeFileAtomically(path, bytes)) {
        engine::log("打开文件%s失败", key.c_str());
        return false;
    }
    engine::logDebug("打开文件成功");
    return true;
}

bool WRFileUtils::hasFile(const std::string& key) {
    if (m_sdPath.empty()) return engine::UserDefault::getInstance().hasKey(key);
    const std::string path = pathFor(key);
    return !path.empty() && pathExists(path);
}

bool WRFileUtils::moveAside(const std::string& key, const std::string& reason) {
    if (m_sdPath.empty()) {
        auto& settings = engine::UserDefault::getInstance();
        if (!settings.hasKey(key)) return false;
        settings.setStringForKey(key + ".bad", settings.getStringForKey(key));
        engine::log("WRFileUtils: saved item %s %s; its value is kept under %s.bad", key.c_str(),
                    reason.c_str(), key.c_str());
        return true;
    }
    const std::string path = pathFor(key);
    if (path.empty() || !pathExists(path)) return false;
    std::string target = path + ".bad";
    for (int n = 2; pathExists(target) && n < 1000; ++n)
        target = path + ".bad." + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        engine::log("WRFileUtils: saved item %s %s and cannot be moved aside: %s", path.c_str(),
                    reason.c_str(), std::strerror(errno));
        return false;
    }
    engine::log("WRFileUtils: saved item %s %s; moved aside to %s", path.c_str(), reason.c_str(),
                target.c_str());
    return true;
}
