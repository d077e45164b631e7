// F11 in the desktop window under a real X server (Xvfb), with no window manager and with
// one (openbox): the picture fills the screen after the first F11, whether or not a window
// manager granted fullscreen, and the second F11 gives back the window as it was, with
// the picture in it. Skipped, saying why, where Xvfb, xdotool or openbox is missing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Process.h"

#ifdef HOOF_TEST_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/prctl.h>

namespace fs = std::filesystem;

namespace {

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;

using Clock = std::chrono::steady_clock;

// Polls `done` until it holds or `seconds` pass.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Starts `argv` (a full path first) with its output going to `log`; it gets SIGTERM when
// this test process ends in any way, so nothing of the test outlives it.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    if (FILE* out = std::fopen(log.c_str(), "w")) {
        ::dup2(fileno(out), 1);
        ::dup2(fileno(out), 2);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// `program args...` on the X server `display` (SDL too: the tests' own environment asks
// it for no display), output to `log`; its process id.
pid_t startOn(const std::string& display, const std::string& program, std::vector<std::string> args,
              const std::string& log) {
    args.insert(args.begin(),
                {"/usr/bin/env", "DISPLAY=" + display, "SDL_VIDEODRIVER=x11", program});
    return spawn(args, log);
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (testsupport::awaitProgram({pid, ""}, 10) == -2) ::waitpid(pid, nullptr, WNOHANG);
}

// A window that went away between two questions is no reason to end the test process
// (Xlib's own handler would).
int ignoreXErrors(::Display*, XErrorEvent*) {
    return 0;
}

// An Xvfb server of its own, on the first free display number (Xvfb names it once ready).
class Xvfb {
public:
    bool start(std::string* why) {
        int ready[2];
        if (::pipe(ready) != 0) return *why = "no pipe", false;
        const std::string screen =
            std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
        // Xvfb writes its display number to the pipe once it takes connections.
        m_pid = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                       screen, "-nolisten", "tcp"},
                      "/dev/null");
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        char number[16] = {0};
        ssize_t got =
            ::poll(&wait, 1, 30000) == 1 ? ::read(ready[0], number, sizeof number - 1) : 0;
        ::close(ready[0]);
        if (got <= 0) return *why = "Xvfb did not start within 30 s", false;
        m_name = ":" + std::string(number, static_cast<size_t>(got));
        while (!m_name.empty() && m_name.back() == '\n')
            m_name.pop_back();
        XSetErrorHandler(ignoreXErrors);
        m_display = XOpenDisplay(m_name.c_str());
        return m_display ? true : (*why = "cannot open " + m_name, false);
    }
    ~Xvfb() {
        if (m_display) XCloseDisplay(m_display);
        stop(m_pid);
    }
    const std::string& name() const { return m_name; }
    ::Display* display() const { return m_display; }

    // True when a window manager announces itself on the root window.
    bool hasWindowManager() const {
        Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data);
        if (data) XFree(data);
        return count == 1;
    }

    // True when the screen's pixel is not black.
    bool lit(int x, int y) const {
        XImage* image =
            XGetImage(m_display, DefaultRootWindow(m_display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return (pixel & 0xffffff) != 0;
    }

private:
    pid_t m_pid = -1;
    std::string m_name;
    ::Display* m_display = nullptr;
};

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Geometry& o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h;
    }
};

std::string describe(const Geometry& g) {
    return std::to_string(g.w) + "x" + std::to_string(g.h) + "+" + std::to_string(g.x) + "+" +
           std::to_string(g.y);
}

class FullscreenTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool"})
            if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
        if (GetParam() && !fs::exists("/usr/bin/openbox"))
            GTEST_SKIP() << "no window manager to try (/usr/bin/openbox is not installed)";
        std::string why;
        if (!m_x.start(&why)) GTEST_SKIP() << "no X server: " << why;
        m_dir = fs::temp_directory_path() / ("hoofcharge-fullscreen-" + std::to_string(::getpid()) +
                                             (GetParam() ? "-wm" : "-bare"));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        if (GetParam()) {
            m_wm = startOn(m_x.name(), "/usr/bin/openbox", {}, (m_dir / "wm.log").string());
            ASSERT_TRUE(waitFor([&] { return m_x.hasWindowManager(); }, 30))
                << "openbox did not announce itself";
        }
    }
    void TearDown() override {
        stop(m_game);
        stop(m_wm);
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }

    std::string xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"DISPLAY=" + m_x.name(), "/usr/bin/xdotool"};
        all.insert(all.end(), args.begin(), args.end());
        return testsupport::runProgram("/usr/bin/env", all).output;
    }

    // Where the game's window is on the screen, as the X server says.
    Geometry geometry() const {
        Geometry g;
        if (m_window.empty()) return g;
        const ::Window window = std::stoul(m_window);
        XWindowAttributes attributes;
        ::Window child = 0;
        if (!XGetWindowAttributes(m_x.display(), window, &attributes) ||
            !XTranslateCoordinates(m_x.display(), window, DefaultRootWindow(m_x.display()), 0, 0,
                                   &g.x, &g.y, &child))
            return {};
        g.w = attributes.width;
        g.h = attributes.height;
        return g;
    }

    // Whether the game still runs, and what it wrote: what a failed wait needs to be read.
    std::string gameState() const {
        int status = 0;
        const bool ended = ::waitpid(m_game, &status, WNOHANG) == m_game;
        std::FILE* log = std::fopen((m_dir / "game.log").c_str(), "r");
        std::string text;
        for (int c; log && (c = std::fgetc(log)) != EOF && text.size() < 4000;)
            text.push_back(static_cast<char>(c));
        if (log) std::fclose(log);
        return (ended ? "the game ended (status " + std::to_string(status) + ")"
                      : std::string("the game runs")) +
               "; its log:\n" + text;
    }

    // The game's visible window, by its title; false while there is none.
    bool findWindow() {
        const std::string found = xdotool({"search", "--onlyvisible", "--name", "^Hoof Charge$"});
        m_window = found.substr(0, found.find('\n'));
        return !m_window.empty() && m_window.find_first_not_of("0123456789") == std::string::npos;
    }

    void pressF11() { xdotool({"key", "--window", m_window, "F11"}); }

    // The picture reaches the top and the bottom of the screen (letterboxed fullscreen);
    // in a window at most 900 of 1024 rows high it cannot.
    bool pictureFillsTheScreen() const {
        return m_x.lit(kScreenW / 2, 2) && m_x.lit(kScreenW / 2, kScreenH - 3);
    }
    // The picture fills the window's middle column from its top to its bottom.
    bool pictureFills(const Geometry& g) const {
        return m_x.lit(g.x + g.w / 2, g.y + 2) && m_x.lit(g.x + g.w / 2, g.y + g.h - 3) &&
               !m_x.lit(kScreenW / 2, kScreenH - 3);
    }

    Xvfb m_x;
    fs::path m_dir;
    pid_t m_wm = -1;
    pid_t m_game = -1;
    std::string m_window;
};

}  // namespace

TEST_P(FullscreenTest, F11FillsTheScreenAndF11AgainGivesTheWindowBack) {
    m_game = startOn(m_x.name(), testsupport::binDir() + "/hoofcharge",
                     {"--data-dir", (m_dir / "data").string(), "--server", "http://127.0.0.1:9",
                      "--window-scale", "1"},
                     (m_dir / "game.log").string());
    ASSERT_GT(m_game, 0);
    ASSERT_TRUE(waitFor([&] { return findWindow(); }, 60)) << "no game window";
    Geometry windowed;
    ASSERT_TRUE(waitFor(
        [&] {
            windowed = geometry();
            // A window id that names no window any more: look the game's window up again
            // by its title (a game that ended has none, and the wait fails).
            if (windowed.w == 0) findWindow();
            return windowed.w == 480 && windowed.h == 900 && pictureFills(windowed);
        },
        30))
        << "the window is " << describe(windowed) << "; " << gameState();

    pressF11();
    EXPECT_TRUE(waitFor([&] { return pictureFillsTheScreen(); }, 10))
        << "after F11 the window is " << describe(geometry())
        << " and the picture does not fill the screen";

    pressF11();
    Geometry back;
    EXPECT_TRUE(waitFor(
        [&] {
            back = geometry();
            return back == windowed && pictureFills(back);
        },
        10))
        << "after F11 twice the window is " << describe(back) << ", not " << describe(windowed);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FullscreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openbox")
                                               : std::string("NoWindowManager");
                         });

#else

TEST(FullscreenTest, F11FillsTheScreenAndF11AgainGivesTheWindowBack) {
    GTEST_SKIP() << "built without the X11 client library (libx11-dev)";
}

#endif
