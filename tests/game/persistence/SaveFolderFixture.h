#pragma once
// What the save store's tests share: the Java side of a test device (its save folder, or
// none, and its IMEI), and a fixture with a fresh temporary folder that holds the device's
// "sdcard" (m_sd) and the game's data directory, the persistence fixtures as resources,
// and fresh settings, game settings and cipher keys. No device is set: a test chooses one
// with useDevice.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "persistence/DataHide.h"
#include "persistence/WRFileUtils.h"
#include "platform/JavaSide.h"
#include "platform/TheThirdParty.h"

namespace savetest {

class DeviceSide : public JavaSide {
public:
    DeviceSide(std::string sdPath, std::string imei)
        : m_sdPath(std::move(sdPath)), m_imei(std::move(imei)) {}
    std::optional<std::string> getSDPath() override { return m_sdPath; }
    std::optional<std::string> get_imsi() override { return ""; }
    std::optional<std::string> get_imei() override { return m_imei; }
    std::optional<int> getVersionCode() override { return 7; }
    std::optional<bool> isNetworkAvailable() override { return false; }
    std::optional<bool> isWifi() override { return false; }
    bool upGrade() override { return true; }
    bool share() override { return true; }

private:
    std::string m_sdPath;
    std::string m_imei;
};

class SaveFolderFixture : public ::testing::Test {
protected:
    // The fixtures: $HOOF_TEST_DATA, else tests/data beside this source file.
    static std::string testData() {
        if (const char* dir = std::getenv("HOOF_TEST_DATA")) return dir;
        return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data")
            .string();
    }

    void SetUp() override {
        char dir[] = "/tmp/hoof-save-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_sd = m_dir + "/sdcard";
        std::filesystem::create_directories(m_sd);
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath(m_dir + "/data");
        files.setResourceRoot(testData() + "/persistence");
        engine::UserDefault::getInstance().reload();
        GameConfig::getInstance().reset();
        DataHide::getInstance()->reloadKeys();
    }
    void TearDown() override {
        engine::FileUtils::setWriteInterruptHookForTesting(nullptr);
        TheThirdParty::setJavaSide(nullptr);
        WRFileUtils::destroyInstance();
        engine::FileUtils::getInstance().reset();
        engine::UserDefault::getInstance().reload();
        std::filesystem::remove_all(m_dir);
    }
    // A new device: the save store asks the Java side again.
    static void useDevice(const std::string& sdPath, const std::string& imei) {
        TheThirdParty::setJavaSide(std::make_shared<DeviceSide>(sdPath, imei));
        WRFileUtils::destroyInstance();
    }

    std::string m_dir;
    std::string m_sd;
};

}  // namespace savetest
