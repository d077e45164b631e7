/*
 * Answers the game's questions to a phone platform from the local file system and sockets. The
 * save folder and the device id both lie under the engine's writable path, and the id is also
 * cached in the object after its first use. The network check splits the configured server URL
 * with hostAndPort and passes the result to accepts, which tries a TCP connection and closes it
 * again. Sharing builds the screenshot's path and hands it to showShareNotice, which puts a
 * self-removing strip on the running scene.
 */
#include "DesktopJavaSide.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "frame/GameConfig.h"
#include "frame/UiTools.h"
#ifdef __EMSCRIPTEN__
#include "web/port/BrowserNetwork.h"
#endif

namespace {

// Exactly kDeviceIdDigits ASCII digits pass. The length is compared first, so an empty text or one
// with a trailing newline fails.
bool isDeviceId(const std::string& text) {
    if (text.size() != static_cast<std::size_t>(DesktopJavaSide::kDeviceIdDigits)) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// True when a TCP connection to host:port is accepted within `timeoutMs`.
bool accepts(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are asked for; the loop below tries them in the resolver's
    // order until one accepts.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool connected = false;
    for (addrinfo* at = found; at && !connected; at = at->ai_next) {
        // A non-blocking socket makes connect return at once, mostly with EINPROGRESS, so that
        // poll can limit the wait; a blocking one would wait for the system's own, far longer
        // timeout.
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                at->ai_protocol);
        if (fd < 0) continue;
        int result = ::connect(fd, at->ai_addr, at->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd waiter{fd, POLLOUT, 0};
            int error = -1;
            socklen_t size = sizeof error;
            // Writable means only that the attempt has ended, refused or not. SO_ERROR tells
            // which: 0 is a connection, and a refusal leaves result at its failure value.
            if (::poll(&waiter, 1, timeoutMs) == 1 &&
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                result = 0;
            }
        }
        connected = result == 0;
        ::close(fd);
    }
    freeaddrinfo(found);
    return connected;
}

}  // namespace

// Both outputs may already be written when this returns false, so a caller reads them only after
// true. The scheme must be in lower case.
bool DesktopJavaSide::hostAndPort(const std::string& url, std::string* host, int* port) {
    std::string rest;
    int defaultPort = 0;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
        defaultPort = 80;
    } else if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
        defaultPort = 443;
    } else {
        return false;
    }
    // Path, query and fragment go first, so a colon in them is not taken for the port's:
    // "host:8080/a:b" becomes "host:8080".
    rest = rest.substr(0, rest.find_first_of("/?#"));
    std::string portText;
    // An IPv6 address has colons of its own, so the brackets mark its end and only a colon right
    // after them starts a port.
    if (!rest.empty() && rest[0] == '[') {  // [IPv6]:port
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        *host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return false;
            portText = rest.substr(close + 2);
        }
    } else {
        const std::size_t colon = rest.rfind(':');
        *host = rest.substr(0, colon);
        if (colon != std::string::npos) portText = rest.substr(colon + 1);
    }
    if (host->empty()) return false;
    *port = defaultPort;
    // "host:" with nothing after the colon keeps the default port.
    if (!portText.empty()) {
        // At most five digits reach stoi, so it can neither throw nor overflow. "70000" gets
        // through here and fails the range test below; "123456" and "-1" stop here.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *port = std::stoi(portText);
        if (*port < 1 || *port > 65535) return false;
    }
    return true;
}

std::optional<std::string> DesktopJavaSide::getSDPath() {
    const std::string dir = engine::FileUtils::getInstance().getWritablePath() + kSaveFolder;
    if (!engine::FileUtils::createDirectories(dir)) {
        engine::log("DesktopJavaSide: save folder %s cannot be made; saves go to the settings",
                    dir.c_str());
        // A present but empty text, not nullopt, marks the folder that could not be made.
        return "";
    }
    return dir;
}

std::optional<std::string> DesktopJavaSide::get_imsi() {
    return "";
}

std::optional<std::string> DesktopJavaSide::get_imei() {
    // Once set, the id stays the same for this object's life, even if the file changes or could
    // not be written.
    if (!m_deviceId.empty()) return m_deviceId;
    const std::string file = engine::FileUtils::getInstance().getWritablePath() + kDeviceIdFile;
    std::string id = engine::FileUtils::readFile(file).value_or("");
    // A missing file reads as empty and gets a new id silently; only a file with wrong content is
    // logged as damaged.
    if (!isDeviceId(id)) {
        if (!id.empty())
            engine::log("DesktopJavaSide: %s is damaged; a new device id is made", file.c_str());
        std::random_device source;
        std::uniform_int_distribution<int> digit(0, 9);
        id.clear();
        for (int i = 0; i < kDeviceIdDigits; ++i)
            id.push_back(static_cast<char>('0' + digit(source)));
        // A failed write is only logged: the new id still serves this run, and the next start
        // makes another.
        if (!engine::FileUtils::writeFileAtomically(file, id)) {
            engine::log("DesktopJavaSide: the device id cannot be kept in %s", file.c_str());
        }
    }
    m_deviceId = id;
    return m_deviceId;
}

std::optional<int> DesktopJavaSide::getVersionCode() {
    return HOOF_VERSION_CODE;
}

std::optional<bool> DesktopJavaSide::isNetworkAvailable() {
#ifdef __EMSCRIPTEN__
    // Browser builds return here, since a web page cannot open plain TCP sockets.
    return frontend::browserIsOnline();
#endif
    std::string host;
    int port = 0;
    const std::string& url = GameConfig::getInstance().serverBaseUrl;
    if (!hostAndPort(url, &host, &port)) {
        engine::log("DesktopJavaSide: server URL %s names no host", url.c_str());
        return false;
    }
    return accepts(host, port, kProbeTimeoutMs);
}

std::optional<bool> DesktopJavaSide::isWifi() {
    return false;
}

bool DesktopJavaSide::upGrade() {
    engine::logDebug(
        "DesktopJavaSide: update check asked; desktop builds update with their package");
    return true;
}

bool DesktopJavaSide::share() {
    // Only the path is put together here; no picture is written or looked for. The result is true
    // even when no scene is running to show the notice.
    const std::string path = engine::FileUtils::getInstance().getWritablePath() +
                             GameConfig::getInstance().screenshotFileName;
    engine::logDebug("DesktopJavaSide: screenshot to share saved at %s", path.c_str());
    showShareNotice(kShareNoticePrefix + path);
    return true;
}

// A strip along the bottom of the running scene with the text, gone after
// kShareNoticeSeconds; the game runs on under it and touches pass through. A second
// share replaces the strip.
void DesktopJavaSide::showShareNotice(const std::string& text) {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return;
    // The old strip leaves before the new one takes its tag, so the new text gets its full display
    // time.
    if (engine::Node* old = scene->getChildByTag(kShareNoticeTag)) old->removeFromParent();
    const engine::Size win = engine::Director::getInstance().getWinSize();
    // The text is limited to the window's width less a margin on either side: 480 wide gives 460.
    engine::Label* label = UiTools::createLabel(text, {win.width - 2 * kShareNoticeMargin, 0});
    if (!label) return;
    label->setColor({255, 255, 255});
    // Measured after the label is made, because the strip's height follows from the text: a label
    // 40 high gives a strip of 60.
    const float height = label->getContentSize().height + 2 * kShareNoticeMargin;
    engine::LayerColor* strip = engine::LayerColor::create({0, 0, 0, 190}, win.width, height);
    label->setPosition({win.width / 2, height / 2});
    strip->addChild(label);
    strip->setPosition({0, 0});
    strip->setTag(kShareNoticeTag);
    scene->addChild(strip, kShareNoticeZ);
    // The action runs on the strip, so RemoveSelf takes the label, its child, away with it.
    strip->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kShareNoticeSeconds), engine::RemoveSelf::create()}));
}
