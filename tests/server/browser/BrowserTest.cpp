// The web pages in a real browser: headless Chromium opens them from a test server at a
// phone's width and a desktop's, the DOM it built is checked for the rows (names shown as
// text, no script) and the screenshots are kept in the build tree for a person to look at.
// Skips when no Chromium is found (HOOF_CHROMIUM, or chromium on PATH).

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace servertest {
namespace {

// Drives a real Chromium against the test server and judges what the browser made of the pages.
// browse() builds the command line, runBrowser() starts the process, waits for it at most this
// long and collects its output. The result is then read either as the dumped DOM, through
// domNames(), or as a picture, through screenshot() and readPng(). Each test needs a browser, so
// SetUp() looks for one before it starts the server.
constexpr int kBrowserTimeoutSeconds = 60;

// A non-empty HOOF_CHROMIUM is returned as it is, without a check that it can be run. Otherwise
// the PATH directories are tried in order, "chromium" before "chromium-browser" in each. The
// result is empty when nothing is found.
std::string findChromium() {
    if (const char* set = std::getenv("HOOF_CHROMIUM"); set && *set) return set;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            std::string candidate = dir + "/" + name;
            // An empty PATH entry would turn the candidate into "/chromium", so such entries are
            // skipped.
            if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return {};
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// After a failed fork the defaults stand: not finished, exit code -1. After a time-out only err is
// filled in.
struct BrowserRun {
    bool finished = false;  // false: killed at the time-out
    int exitCode = -1;
    std::string out, err;
};

// Runs the browser in a process group of its own, so that the time-out and the clean-up
// reach the helper processes it starts as well.
BrowserRun runBrowser(const std::vector<std::string>& args, const std::filesystem::path& dir) {
    // Files rather than pipes: the parent only polls and reads nothing until the end, so a large
    // DOM dump could fill a pipe and stall the browser. The next run in the same directory
    // overwrites them.
    const std::string outPath = (dir / "browser.out").string();
    const std::string errPath = (dir / "browser.err").string();
    // The pointers refer to the strings in args, which must stay unchanged until the exec. args[0]
    // has to be a path, since execv does not search PATH.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Parent and child both set the group, because either may run first; the kill(-pid) calls
        // rely on the group being there.
        setpgid(0, 0);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = open("/dev/null", O_RDONLY);
        // _exit leaves without flushing buffers or running exit handlers copied from the test
        // process. 126 means that a file could not be opened, 127 that the browser could not be
        // started.
        if (out < 0 || err < 0 || none < 0) _exit(126);
        dup2(none, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    BrowserRun run;
    if (pid < 0) return run;
    setpgid(pid, pid);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kBrowserTimeoutSeconds);
    int status = 0;
    // With WNOHANG the call returns 0 while the browser is still running, so the loop can watch
    // the deadline between looks.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The negative pid addresses the whole group. The wait after it collects the killed
            // child, which would otherwise remain as a zombie.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.err = readFile(errPath);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-pid, SIGKILL);  // helpers left behind by the browser, if any
    run.finished = true;
    // Death by a signal is given as 128 plus its number, as shells do: SIGKILL, 9, becomes 137. It
    // can thus never pass for the 0 that browse() expects.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // True when each channel is less than 24 away, so 0x7e (126) accepts 103 to 149. x and y must
    // lie inside the picture, as the index is not checked: at width 390 the pixel (2, 2) starts at
    // byte (2 * 390 + 2) * 3 = 2346.
    bool near(unsigned x, unsigned y, int r, int g, int b) const {
        const unsigned char* p = &rgb[(y * width + x) * 3];
        return std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24;
    }
};

bool readPng(const std::string& path, Picture* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must be set between the two read calls, because PNG_IMAGE_SIZE depends on it. At three bytes
    // per pixel, 390 by 844 takes 987480 bytes.
    image.format = PNG_FORMAT_RGB;
    picture->width = image.width;
    picture->height = image.height;
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    // The row stride of 0 asks for rows packed without gaps, which the index in near() relies on.
    return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

// Returns the names as the browser writes them out, still escaped. A name that had become an
// element would not match and would be missing from the list.
std::vector<std::string> domNames(const std::string& dom) {
    static const std::regex name(R"re(<td class="name"><a href="/player/\d+">([^<]*)</a></td>)re");
    std::vector<std::string> names;
    for (std::sregex_iterator it(dom.begin(), dom.end(), name), end; it != end; ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

class BrowserTest : public ServerTest {
protected:
    void SetUp() override {
        m_chromium = findChromium();
        if (m_chromium.empty()) {
            // The macro returns from SetUp(), so no server is started when there is no browser.
            GTEST_SKIP() << "no Chromium found: install Debian's chromium (scripts/setup does) "
                            "or set HOOF_CHROMIUM to the browser's path";
        }
        ServerTest::SetUp();
    }

    std::string addPlayer(const std::string& phone, const std::string& name, int score) {
        Client c;
        std::string id = newPlayer(c, phone, name);
        EXPECT_EQ(uploadScore(c, id, "300", std::to_string(score), "1").code(), "1");
        return id;
    }

    void renameInDatabase(const std::string& id, const std::string& name) {
        execStatement("UPDATE accounts SET name = $1 WHERE id = $2", {name, id});
    }

    // One browser run with a fresh profile; `action` is --dump-dom or --screenshot=FILE.
    BrowserRun browse(const std::string& path, const std::string& action, int width, int height) {
        // The counter gives each run its own directory, so no cache or lock left by an earlier run
        // can affect the next.
        const std::filesystem::path profile = m_dir / ("profile-" + std::to_string(++m_runs));
        // A scale factor of 1 and hidden scrollbars make one page pixel one image pixel, so a
        // screenshot has exactly the window size the test asserts.
        std::vector<std::string> args = {
            m_chromium,
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-dev-shm-usage",
            "--hide-scrollbars",
            "--force-device-scale-factor=1",
            "--user-data-dir=" + profile.string(),
            "--window-size=" + std::to_string(width) + "," + std::to_string(height),
            action};
        if (geteuid() == 0) args.push_back("--no-sandbox");  // the sandbox refuses root
        args.push_back(url(path));
        BrowserRun run = runBrowser(args, m_dir);
        EXPECT_TRUE(run.finished) << "the browser did not finish in " << kBrowserTimeoutSeconds
                                  << " s: " << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }

    // Takes a screenshot into the build tree's browser-shots/ and reads it back.
    Picture screenshot(const std::string& path, const std::string& name, int width, int height) {
        std::filesystem::create_directories(HOOF_BROWSER_SHOTS_DIR);
        const std::string file = std::string(HOOF_BROWSER_SHOTS_DIR) + "/" + name + "-" +
                                 std::to_string(width) + "x" + std::to_string(height) + ".png";
        // If the browser fails to write a picture, one from an earlier run must not be read in its
        // place.
        std::filesystem::remove(file);
        browse(path, "--screenshot=" + file, width, height);
        Picture picture;
        // A failure is recorded but the picture is still returned, so callers have to check its
        // size before looking at pixels.
        EXPECT_TRUE(readPng(file, &picture)) << file;
        return picture;
    }

    std::string m_chromium;
    int m_runs = 0;
};

TEST_F(BrowserTest, LeaderboardShowsItsRowsAsTextAtPhoneAndDesktopWidths) {
    const std::string script = addPlayer("13900000001", "tmp", 800);
    const std::string ming = addPlayer("13900000002", "小明&x=1", 900);
    const char* others[] = {"阿大", "Bob", "林间客", "小红", "二狗", "Zed"};
    for (int i = 0; i < 6; ++i) {
        // Scores fall from 700 to 650, all below the first two players, so the rows keep the order
        // of this array.
        addPlayer("1390000001" + std::to_string(i), others[i], 700 - 10 * i);
    }
    renameInDatabase(script, "<script>alert(1)</script>");

    // The dump is the DOM after parsing: had the name been taken as markup, it would show up as a
    // script element instead of escaped text.
    const BrowserRun dom = browse("/leaderboard", "--dump-dom", 390, 844);
    const std::vector<std::string> expected = {
        "小明&amp;x=1", "&lt;script&gt;alert(1)&lt;/script&gt;",
        "阿大",         "Bob",
        "林间客",       "小红",
        "二狗",         "Zed"};
    EXPECT_EQ(domNames(dom.out), expected) << dom.out;
    EXPECT_EQ(dom.out.find("<script"), std::string::npos) << dom.out;
    EXPECT_NE(dom.out.find("<h1 class=\"title\">排行榜</h1>"), std::string::npos) << dom.out;

    const BrowserRun player = browse("/player/" + ming, "--dump-dom", 390, 844);
    EXPECT_NE(player.out.find("<h1>小明&amp;x=1</h1>"), std::string::npos) << player.out;
    EXPECT_NE(player.out.find("<dd class=\"rank-value\">1</dd>"), std::string::npos);

    // The stylesheet came through the Content-Security-Policy: the game's sky is behind the
    // panel, and the page is as wide as the window.
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{390, 844}, Size{1280, 800}}) {
        SCOPED_TRACE(size.width);
        const Picture picture = screenshot("/leaderboard", "leaderboard", size.width, size.height);
        // These two stop the test on a wrong size, which keeps the pixel reads below inside the
        // picture.
        ASSERT_EQ(picture.width, static_cast<unsigned>(size.width));
        ASSERT_EQ(picture.height, static_cast<unsigned>(size.height));
        EXPECT_TRUE(picture.near(2, 2, 0x7e, 0xc8, 0xfa));
        // The third pixel from the right edge, 387 at width 390. A page narrower than the window
        // would not show the sky there.
        EXPECT_TRUE(picture.near(size.width - 3, 2, 0x7e, 0xc8, 0xfa));
    }
    // Kept for a person to look at; the test itself checks only that the file can be read.
    screenshot("/player/" + ming, "player", 390, 844);
}

}  // namespace
}  // namespace servertest
