// Crash trials of the server: the built executable takes a burst of score uploads and prop
// upgrades from several players at once and is killed with SIGKILL after a seeded number
// of accepted requests. After each kill every request it answered as accepted is in the
// database (read back through the in-process server over the same database), and on
// SQLite `PRAGMA integrity_check` says ok. HOOF_SERVER_CRASH_TRIALS sets the number of
// trials (default 100; 1,000 by hand).

#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

constexpr int kPlayers = 3;
const char* const kProps[] = {"1001", "1002", "1003"};

int trials() {
    const char* text = std::getenv("HOOF_SERVER_CRASH_TRIALS");
    return text ? std::atoi(text) : 100;
}

// What one player was told was accepted: the last score, each prop's highest level.
struct Accepted {
    int score = 0;
    std::map<std::string, int> levels;
};

std::string integrity(const std::string& db) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return "cannot open " + db;
    }
    std::string result;
    sqlite3_exec(
        handle, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "null";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(handle);
    return result;
}

class ServerCrashTrialTest : public ServerTest {
protected:
    // Every trial registers its players from this one address.
    void adjust(hoofserver::ServerSettings& s) override { s.registrationsPerAddressHour = 100000; }

    // One trial: players made, a burst against a fresh executable, a kill; returns what
    // the executable accepted for each player (and their phone numbers in *phones).
    std::vector<Accepted> burstAndKill(int trial, int killAfter, std::vector<std::string>* phones) {
        const std::string log = (m_dir / ("trial-" + std::to_string(trial) + ".txt")).string();
        int port = 0;
        const pid_t pid = startExecutable(
            {"--listen", "127.0.0.1:0", "--db", m_settings.db, "--data-dir", m_settings.dataDir,
             "--pwhash-ops", "min", "--pwhash-mem", "min", "--threads", "4",
             // The batched write path: the uploads and upgrades arriving together share
             // a commit, and each acknowledged one must survive the kill.
             "--group-commit", "on",
             // The burst uploads more bones than a few seconds of play earn: a chest award
             // this large lets every upload through the bound on what one may add.
             "--chest-bone-award", "1000000"},
            log, &port);
        EXPECT_GT(port, 0) << readFile(log);
        if (port == 0) return {};
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        std::vector<std::string> ids(kPlayers), cookies(kPlayers);
        for (int p = 0; p < kPlayers; ++p) {
            Client c;
            phones->push_back("135" + std::to_string(10000000 + trial * kPlayers + p));
            registerUser(c, phones->back(), "trial", "secret1");
            ids[p] = c.post(base + "/pig/login.json", "acc=" + phones->back() + "&psw=secret1")
                         .result("id");
            cookies[p] = c.sessionCookie();
        }
        std::vector<Accepted> accepted(kPlayers);
        std::atomic<int> count{0};
        std::vector<std::thread> threads;
        for (int p = 0; p < kPlayers; ++p) {
            threads.emplace_back([&, p] {
                Client device;
                device.setSessionCookie(cookies[p]);
                for (int i = 1; i < 100000; ++i) {
                    Reply r;
                    const bool upgrade = i % 3 == 0;
                    const std::string prop = kProps[(i / 3) % 3];
                    const std::string target =
                        upgrade ? "/pig/propupgrade.json?userid=" + ids[p] + "&number=" + prop
                                : scoreTarget(ids[p], "900000", std::to_string(i), "1");
                    if (!device.tryGet(base + target, &r)) return;
                    if (r.code() != "1") continue;
                    if (upgrade)
                        accepted[p].levels[prop] = std::stoi(r.result("curr_grade"));
                    else
                        accepted[p].score = i;
                    ++count;
                }
            });
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (count < killAfter && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(pid, SIGKILL);
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(exitCode(pid), -1);
        EXPECT_GE(count.load(), killAfter) << "trial " << trial << ": the burst did not get going";
        return accepted;
    }

    // What the database holds for the player, read through the in-process server.
    Accepted stored(const std::string& phone) {
        Client c;
        Accepted found;
        const Reply in = login(c, phone, "secret1");
        EXPECT_EQ(in.code(), "1") << phone;
        found.score = std::atoi(in.result("score").c_str());
        const Reply props = c.get(url("/pig/proplist.json?userid=" + in.result("id")));
        if (props.json.is_object() && props.json["results"].is_array()) {
            for (const auto& row : props.json["results"]) {
                if (row.is_object() && row.value("number", "") != "")
                    found.levels[row.value("number", "")] =
                        std::atoi(row.value("curr_grade", "0").c_str());
            }
        }
        return found;
    }
};

TEST_F(ServerCrashTrialTest, AKilledServerKeepsEveryRequestItAcceptedAndAnIntactDatabase) {
    std::mt19937 random(onPostgres() ? 20261225 : 20261226);
    std::uniform_int_distribution<int> killAfter(3, 40);
    const int count = trials();
    int upgrades = 0;
    for (int trial = 0; trial < count; ++trial) {
        std::vector<std::string> phones;
        const std::vector<Accepted> accepted = burstAndKill(trial, killAfter(random), &phones);
        ASSERT_EQ(accepted.size(), static_cast<std::size_t>(kPlayers)) << "trial " << trial;
        for (int p = 0; p < kPlayers; ++p) {
            Accepted found = stored(phones[p]);
            ASSERT_GE(found.score, accepted[p].score) << "trial " << trial << " player " << p;
            for (const auto& [prop, level] : accepted[p].levels) {
                ASSERT_GE(found.levels[prop], level) << "trial " << trial << " prop " << prop;
                ++upgrades;
            }
        }
        if (!onPostgres()) {
            ASSERT_EQ(integrity(m_settings.db), "ok") << "trial " << trial;
        }
    }
    // The bursts held upgrades as well as uploads.
    EXPECT_GT(upgrades, count);
    std::printf("%d kills, every accepted request kept (%d accepted upgrades checked)%s\n", count,
                upgrades, onPostgres() ? "" : ", integrity ok after each");
}

}  // namespace
}  // namespace servertest
