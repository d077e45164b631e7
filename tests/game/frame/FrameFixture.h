#pragma once
// Fixture of the frame tests: EngineFixture's fresh Director and seeded generator, plus
// an empty settings store in a temporary data directory, the real assets as resources,
// the recording audio backend, a fresh GameGlobal, and the platform log captured so a
// test can ask what was logged (under a lock: worker threads log too).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "frame/GameGlobal.h"

class FrameFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_dataDir = std::filesystem::temp_directory_path() /
                    ("hoof-frame-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dataDir);
        engine::FileUtils::getInstance().setWritablePath(m_dataDir.string());
        if (const char* assets = std::getenv("HOOF_ASSETS"))
            engine::FileUtils::getInstance().setResourceRoot(assets);
        engine::UserDefault::getInstance().reload();
        engine::AudioEngine::getInstance().setBackend(engine::AudioEngine::Backend::Recording);
        engine::AudioEngine::getInstance().clearRecentCalls();
        m_oldSink = engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        });
        GameGlobal::destroyInstance();
    }
    void TearDown() override {
        GameGlobal::destroyInstance();
        EngineFixture::TearDown();
        engine::setLogSink(m_oldSink);
        engine::FileUtils::getInstance().reset();
        engine::UserDefault::getInstance().reload();
        std::filesystem::remove_all(m_dataDir);
    }

    bool logged(const std::string& part) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        for (const auto& line : m_log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    void clearLog() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.clear();
    }
    std::vector<std::string> logLines() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_log;
    }
    // Fails when a logged line carries `secret`, and when nothing was logged at all: a scan
    // of no lines proves nothing.
    void expectNotLogged(const std::string& secret) {
        ASSERT_FALSE(secret.empty());
        const std::vector<std::string> lines = logLines();
        EXPECT_FALSE(lines.empty()) << "nothing was logged to look through";
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    static bool audioCalled(const std::string& call) {
        for (const auto& line : engine::AudioEngine::getInstance().recentCalls())
            if (line == call) return true;
        return false;
    }

    std::filesystem::path m_dataDir;
    engine::LogSink m_oldSink;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

// FrameFixture with an empty scene running, for tests of actions on plain nodes.
class SceneFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        m_scene = runScene(engine::Scene::create());
    }
    engine::Node* addNode() {
        engine::Node* node = engine::Node::create();
        m_scene->addChild(node);
        return node;
    }
    engine::Scene* m_scene = nullptr;
};
