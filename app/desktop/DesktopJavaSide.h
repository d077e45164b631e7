#pragma once
// The Java side of the desktop and headless front ends, where no Java VM exists: saves go
// to a folder "sdcard" in the writable directory (so guests' files lie on disk as on a
// phone), the device id is generated once and kept in the writable directory, the version
// code is the build's, and the network counts as up when the configured game server
// accepts a TCP connection. Update checks only log; sharing logs where the screenshot was
// saved and tells the player in a strip over the bottom of the running scene for a few
// seconds, without stopping the game. The front end makes one at start-up and installs it
// with TheThirdParty::setJavaSide. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "platform/JavaSide.h"

class DesktopJavaSide : public JavaSide {
public:
    static constexpr const char* kSaveFolder = "sdcard";
    static constexpr const char* kDeviceIdFile = "device-id";
    static constexpr int kDeviceIdDigits = 15;
    // How long the network check waits for the server, in milliseconds.
    static constexpr int kProbeTimeoutMs = 500;

    // The share notice: its text (followed by the picture's path), tag in the running
    // scene, z-order above every panel and box, life time and inner margin.
    static constexpr const char* kShareNoticePrefix = "截图已保存到 ";
    static constexpr int kShareNoticeTag = 10002;
    static constexpr int kShareNoticeZ = 2000;
    static constexpr float kShareNoticeSeconds = 3.0f;
    static constexpr float kShareNoticeMargin = 10.0f;

    // The front end's window notice (title, message). Sharing does not use it: a modal
    // window box would stop the game until it is closed.
    using NoticeCallback = std::function<void(const std::string&, const std::string&)>;
    void setNoticeCallback(NoticeCallback callback) { m_notice = std::move(callback); }

    std::optional<std::string> getSDPath() override;
    std::optional<std::string> get_imsi() override;
    std::optional<std::string> get_imei() override;
    std::optional<int> getVersionCode() override;
    std::optional<bool> isNetworkAvailable() override;
    std::optional<bool> isWifi() override;
    bool upGrade() override;
    bool share() override;

    // Host and port of an http:// or https:// URL (default ports 80 and 443); false for
    // anything else.
    static bool hostAndPort(const std::string& url, std::string* host, int* port);

private:
    void showShareNotice(const std::string& text);

    NoticeCallback m_notice;
    std::string m_deviceId;
};
