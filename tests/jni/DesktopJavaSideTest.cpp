/*
 * Checks the desktop's answers to the platform bridge, partly through TheThirdParty's static calls
 * and partly on DesktopJavaSide itself. Each fixture test starts with a new temporary folder as
 * the writable path, a reset GameConfig and a log sink that collects lines, so device ids and
 * saves from one test cannot reach the next. The bridge, the config and the log sink are
 * process-wide, which is why TearDown has to put them back. URL parsing needs none of this and is
 * tested without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackListener.h"
#include "desktop/DesktopJavaSide.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "frame/GameConfig.h"
#include "persistence/LocalData.h"
#include "persistence/WRFileUtils.h"
#include "platform/TheThirdParty.h"

namespace {

namespace fs = std::filesystem;

// The desktop answers to the same bridge operations, with no Java VM anywhere.
class DesktopJavaSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place and creates the folder, so this must be a writable
        // array and not a pointer to a literal.
        char dir[] = "/tmp/hoof-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        engine::FileUtils::getInstance().setWritablePath(m_dir);
        GameConfig::getInstance().reset();
        m_oldSink = engine::setLogSink([this](const std::string& line) { m_log.push_back(line); });
    }
    void TearDown() override {
        // The sink's lambda holds this fixture's pointer, so the old sink must be back before the
        // fixture is destroyed.
        engine::setLogSink(m_oldSink);
        TheThirdParty::setJavaSide(nullptr);
        WRFileUtils::destroyInstance();
        GameConfig::getInstance().reset();
        engine::FileUtils::getInstance().reset();
        fs::remove_all(m_dir);
    }
    bool logged(const std::string& text) const {
        for (const auto& line : m_log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::string m_dir;
    std::vector<std::string> m_log;
    engine::LogSink m_oldSink;
};

TEST_F(DesktopJavaSideTest, AnswersEveryBridgeOperation) {
    auto side = std::make_shared<DesktopJavaSide>();
    TheThirdParty::setJavaSide(side);
    const std::string sd = TheThirdParty::getSdPath();
    EXPECT_EQ(sd, m_dir + "/sdcard");
    EXPECT_TRUE(fs::is_directory(sd));
    EXPECT_EQ(TheThirdParty::get_imsi(), "");
    EXPECT_EQ(TheThirdParty::getVersionCode(), HOOF_VERSION_CODE);
    EXPECT_FALSE(TheThirdParty::isConnectedWIFI());

    const std::string imei = TheThirdParty::get_imei();
    ASSERT_EQ(imei.size(), 15u);
    EXPECT_EQ(imei.find_first_not_of("0123456789"), std::string::npos);
    // Fifteen digits pass through unchanged, so the id can stand in a save's file name as it is.
    EXPECT_EQ(WRFileUtils::fileSafeImei(imei), imei);
    // Stable: a later start reads the same id back.
    EXPECT_EQ(DesktopJavaSide().get_imei(), imei);

    // A guest's saves land in the save folder under this device's id.
    WRFileUtils::destroyInstance();
    LocalData::setPlayerId("0");
    EXPECT_TRUE(fs::exists(sd + "/" + LocalData::kPlayerIdKey + imei + "2154.jar"));

    // Runs before the notice callback is set, so notices can only hold what wxShare sends.
    TheThirdParty::updateGrade();
    std::vector<std::string> notices;
    side->setNoticeCallback([&](const std::string& title, const std::string& text) {
        notices.push_back(title + text);
    });
    TheThirdParty::wxShare();
    const std::string shot = m_dir + "/" + GameConfig::getInstance().screenshotFileName;
    EXPECT_TRUE(logged(shot));
    // The window's modal notice is not used: it would stop the game until closed.
    EXPECT_TRUE(notices.empty());
}

TEST_F(DesktopJavaSideTest, DamagedDeviceIdIsReplacedOnce) {
    const std::string file = m_dir + "/" + DesktopJavaSide::kDeviceIdFile;
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(file, "../../etc"));
    // The text in the file is not fifteen digits, so a new id is made and written back. The second
    // object below reads that one instead of making another.
    const std::string id = *DesktopJavaSide().get_imei();
    EXPECT_EQ(id.size(), 15u);
    EXPECT_EQ(engine::FileUtils::readFile(file), id);
    EXPECT_EQ(*DesktopJavaSide().get_imei(), id);
}

TEST_F(DesktopJavaSideTest, NetworkIsUpWhenTheServerAccepts) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.listening());

    DesktopJavaSide side;
    GameConfig::getInstance().serverBaseUrl = "http://127.0.0.1:" + std::to_string(listener.port());
    EXPECT_EQ(side.isNetworkAvailable(), true);
    // Same object, same URL: only the listener has gone, so the answer must be worked out again on
    // each call and not remembered.
    listener.close();
    EXPECT_EQ(side.isNetworkAvailable(), false);
    GameConfig::getInstance().serverBaseUrl = "not a url";
    EXPECT_EQ(side.isNetworkAvailable(), false);
}

// Without a port the scheme decides: 80 for http, 443 for https. A host ends at a colon, slash or
// question mark, and an IPv6 host loses its brackets. Port 0, 99999 (above 65535) and 8x are
// refused, as are an empty host and the ftp scheme.
TEST(DesktopJavaSideUrlTest, HostAndPortOfServerUrls) {
    const struct {
        const char* url;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"http://127.0.0.1:8787", true, "127.0.0.1", 8787},
        {"http://example.org/pig/", true, "example.org", 80},
        {"https://example.org?x=1", true, "example.org", 443},
        {"http://[::1]:9000/a", true, "::1", 9000},
        {"http://host:0", false, "", 0},
        {"http://host:99999", false, "", 0},
        {"http://:80", false, "", 0},
        {"ftp://host", false, "", 0},
        {"http://host:8x", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = 0;
        EXPECT_EQ(DesktopJavaSide::hostAndPort(c.url, &host, &port), c.ok) << c.url;
        // For a refused URL the outputs are not checked; the empty host and 0 in those rows only
        // fill the table.
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.url;
            EXPECT_EQ(port, c.port) << c.url;
        }
    }
}

}  // namespace
