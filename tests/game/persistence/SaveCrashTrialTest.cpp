// Crash trials of the guest's save: a child process saves the player's record and the
// prop levels in a loop, as the game does (as two sets, or as one), and is killed with SIGKILL at a
// random moment (seeded). After each kill a start-up of the save store, as the next game's, must
// find each set all old or all new (never mixed, torn or missing once saved), never older than the
// last one found, and no temporary file left. HOOF_CRASH_TRIALS sets the number of trials (default
// 300; 1,000 by hand). The start-up's three cases are also checked one by one on files laid out by
// hand.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "SaveFolderFixture.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "frame/GameConfig.h"
#include "frame/MyTools.h"
#include "persistence/DataHide.h"
#include "persistence/LocalData.h"
#include "persistence/WRFileUtils.h"
#include "platform/JavaSide.h"
#include "platform/TheThirdParty.h"

namespace {

namespace fs = std::filesystem;

// Generations start here, so that no saved record looks like a new guest's defaults.
constexpr long kFirstGeneration = 1000;

PlayerInfo recordOf(long generation) {
    PlayerInfo info;
    info.curpoints = std::to_string(generation);
    info.gold = std::to_string(generation * 7 + 300);
    info.score = std::to_string(generation * 13);
    return info;
}

int trials() {
    const char* text = std::getenv("HOOF_CRASH_TRIALS");
    return text ? std::atoi(text) : 300;
}

class SaveCrashTrialTest : public savetest::SaveFolderFixture {
protected:
    void SetUp() override {
        SaveFolderFixture::SetUp();
        useDevice(m_sd, "860000000000001");
        m_oldSink = engine::setLogSink([](const std::string&) {});
    }
    void TearDown() override {
        engine::setLogSink(m_oldSink);
        SaveFolderFixture::TearDown();
    }

    // The child: a game that starts up and saves generation after generation until killed,
    // the levels and the record as two sets (as a run's end and the chest do) or as one
    // (as the props house does).
    // After its first generation it writes a byte to `ready`, so the kill that follows
    // falls among later saves, however slow the machine.
    [[noreturn]] static void saveForever(long from, bool together, int ready) {
        WRFileUtils::destroyInstance();
        std::vector<PropsInfo> props = LocalData::getLocalPropsInfoList();
        for (long generation = from;; ++generation) {
            if (generation == from + 1 && ::write(ready, "!", 1) != 1) std::_Exit(3);
            for (PropsInfo& prop : props)
                prop.level = std::to_string(generation);
            if (together) {
                LocalData::saveLocalProgress(recordOf(generation), props);
            } else {
                LocalData::saveLocalPropsInfoList(props);
                LocalData::saveLocalPlayerInfo(recordOf(generation));
            }
        }
    }
    void runTrials(bool together);

    // What a start-up finds: the record's and the props' generation (0: nothing saved
    // yet), or a description of the fault.
    struct Found {
        long record = 0;
        long props = 0;
        std::string fault;
    };
    Found startUp() const {
        WRFileUtils::destroyInstance();
        WRFileUtils::getInstance();  // the start-up's clean-up
        Found found;
        for (const auto& entry : fs::directory_iterator(m_sd)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") != std::string::npos || name.find(".new") != std::string::npos ||
                name.find("set-commit") != std::string::npos)
                return {0, 0, "left behind: " + name};
        }
        if (WRFileUtils::getInstance()->hasFile(LocalData::kCurpointsKey)) {
            const PlayerInfo info = LocalData::getLocalPlayerInfo();
            const long generation = std::atol(info.curpoints.c_str());
            if (generation < kFirstGeneration || !(info == recordOf(generation)))
                return {0, 0,
                        "mixed record: " + info.curpoints + " " + info.gold + " " + info.score};
            found.record = generation;
        }
        const std::vector<PropsInfo> props = LocalData::getLocalPropsInfoList();
        std::string levels;
        for (const PropsInfo& prop : props)
            levels += (levels.empty() ? "" : " ") + prop.level;
        const long generation = std::atol(props.front().level.c_str());
        if (generation >= kFirstGeneration) {
            for (const PropsInfo& prop : props)
                if (prop.level != props.front().level) return {0, 0, "mixed levels: " + levels};
            found.props = generation;
        }
        return found;
    }

    engine::LogSink m_oldSink;
};

void SaveCrashTrialTest::runTrials(bool together) {
    std::mt19937 random(together ? 20261224 : 20261223);
    std::uniform_int_distribution<int> moment(0, 20000);  // microseconds
    Found last;
    const int count = trials();
    for (int trial = 0; trial < count; ++trial) {
        const long from = std::max({last.record, last.props, kFirstGeneration - 1}) + 1;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever(from, together, ready[1]);
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "trial " << trial << ": the saving child died on its own";

        const Found found = startUp();
        ASSERT_EQ(found.fault, "") << "trial " << trial;
        ASSERT_GE(found.record, last.record) << "trial " << trial << ": the record went back";
        ASSERT_GE(found.props, last.props) << "trial " << trial << ": the levels went back";
        if (together) {
            ASSERT_EQ(found.record, found.props) << "trial " << trial << ": levels without bones";
        }
        // The child had saved its first generation: the record moved on.
        ASSERT_GT(found.record, last.record) << "trial " << trial;
        last = found;
    }
    std::printf("%d kills, every set all old or all new; the record reached generation %ld\n",
                count, last.record);
}

TEST_F(SaveCrashTrialTest, AKilledSaveLeavesEachSetAllOldOrAllNew) {
    runTrials(false);
}

TEST_F(SaveCrashTrialTest, AKilledSaveOfLevelsAndBonesTogetherLeavesBothOldOrBothNew) {
    runTrials(true);
}

TEST_F(SaveCrashTrialTest,
       AStartUpCompletesACommittedSetDropsAnUncommittedOneAndClearsTemporaries) {
    const std::string imei = "860000000000001";
    auto item = [&](const char* key) { return m_sd + "/" + key + imei + "2154.jar"; };
    auto write = [](const std::string& path, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, text));
    };
    auto read = [](const std::string& path) {
        return engine::FileUtils::readFile(path).value_or("<missing>");
    };
    const char* keys[] = {LocalData::kCurpointsKey, LocalData::kGoldKey, LocalData::kScoreKey};

    // Committed, the first item already in place: the rest is put in place.
    write(item(keys[0]), "new0");
    write(item(keys[1]), "old1");
    write(item(keys[2]), "old2");
    write(item(keys[1]) + ".new", "new1");
    write(item(keys[2]) + ".new", "new2");
    write(item("set-commit"), std::string(keys[0]) + "\n" + keys[1] + "\n" + keys[2] + "\n");
    WRFileUtils::destroyInstance();
    WRFileUtils::getInstance();
    EXPECT_EQ(read(item(keys[0])) + read(item(keys[1])) + read(item(keys[2])), "new0new1new2");
    EXPECT_FALSE(fs::exists(item("set-commit")));

    // Not committed: the new values go, the old ones stay; temporaries of our items go,
    // moved-aside items and another device's files stay.
    write(item(keys[1]) + ".new", "lost1");
    const std::string strays[] = {item(keys[2]) + ".tmp-12-0", item(keys[1]) + ".new.tmp-12-1",
                                  item("set-commit") + ".tmp-12-2"};
    for (const std::string& stray : strays)
        write(stray, "partial");
    write(item(keys[2]) + ".bad", "kept");
    const std::string otherDevice = m_sd + "/" + keys[1] + "999" + "2154.jar.new";
    write(otherDevice, "theirs");
    WRFileUtils::destroyInstance();
    WRFileUtils::getInstance();
    EXPECT_EQ(read(item(keys[1])), "new1");
    EXPECT_FALSE(fs::exists(item(keys[1]) + ".new"));
    for (const std::string& stray : strays)
        EXPECT_FALSE(fs::exists(stray)) << stray;
    EXPECT_EQ(read(item(keys[2]) + ".bad"), "kept");
    EXPECT_EQ(read(otherDevice), "theirs");
}

}  // namespace
