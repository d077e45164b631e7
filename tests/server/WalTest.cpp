// The SQLite log under steady mixed load (the finding: 1.69 GB of WAL beside an 18.7 MB
// database after 5.5 minutes, never truncated after the load): uploads, upgrades and the
// leaderboard read flat out from several threads, the WAL file's size sampled throughout;
// it stays bounded and is emptied once the writes stop. The load lasts
// HOOF_WAL_LOAD_SECONDS (8 s by default; by hand, 300 for the five minutes).

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

constexpr long long kWalBound = 64ll << 20;

long long fileBytes(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

class WalTest : public ServerTest {
protected:
    void adjust(hoofserver::ServerSettings& s) override { s.threads = 4; }
};

TEST_F(WalTest, TheLogStaysBoundedUnderLoadAndIsEmptiedAfterIt) {
    if (onPostgres()) GTEST_SKIP() << "the SQLite log";
    const char* text = std::getenv("HOOF_WAL_LOAD_SECONDS");
    const int seconds = text && *text ? std::atoi(text) : 8;
    constexpr int kWriters = 4;
    std::vector<std::string> ids, cookies;
    for (int p = 0; p < kWriters; ++p) {
        Client c;
        ids.push_back(newPlayer(c, "1394000000" + std::to_string(p)));
        cookies.push_back(c.sessionCookie());
    }
    std::atomic<bool> stop{false};
    std::atomic<long> writes{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kWriters; ++p) {
        threads.emplace_back([&, p] {
            Client device;
            device.setSessionCookie(cookies[p]);
            for (long score = 1; !stop; ++score) {
                writes += device.get(url(scoreTarget(ids[p], "300", std::to_string(score), "1")))
                              .code() == "1";
            }
        });
        threads.emplace_back([&] {
            Client reader;
            while (!stop) {
                reads +=
                    reader.get(url("/pig/userscoretop.json?pages=1&pagesize=100")).code() == "1";
                reads += reader.get(url("/player/1")).status == 200;
            }
        });
    }
    const std::string wal = m_settings.db + "-wal";
    long long largest = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        largest = std::max(largest, fileBytes(wal));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop = true;
    for (auto& t : threads)
        t.join();
    std::printf("WAL: largest %.1f MB over %d s (%ld writes, %ld reads); database %.1f MB\n",
                largest / 1048576.0, seconds, writes.load(), reads.load(),
                fileBytes(m_settings.db) / 1048576.0);
    EXPECT_GT(writes.load(), 100);
    EXPECT_LE(largest, kWalBound);
    // Emptied by the checkpointer once the writes have stopped (it looks twice a second).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fileBytes(wal) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fileBytes(wal), 0);
}

}  // namespace
}  // namespace servertest
