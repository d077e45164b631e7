#pragma once
// Runs the reference game server ($HOOF_BIN_DIR/hoofcharge-server) as a child process for
// the game's HTTP tests: on an ephemeral port of 127.0.0.1, with a fresh database in a
// temporary directory, the game's props table and cheap password hashing (so an account
// costs a millisecond). The constructor returns once the server says it is listening (or
// throws with its output); the destructor stops it with SIGTERM and removes the directory.
// Extra settings are passed as flags ("--daily-gift", "0"); the signing constant is left
// at the server's default unless given, so the game's default must match it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace httptest {

class ReferenceServer {
public:
    explicit ReferenceServer(std::vector<std::string> extraArgs = {}) {
        const char* bin = std::getenv("HOOF_BIN_DIR");
        const char* assets = std::getenv("HOOF_ASSETS");
        if (!bin || !assets) throw std::runtime_error("HOOF_BIN_DIR and HOOF_ASSETS must be set");
        const std::string program = std::string(bin) + "/hoofcharge-server";
        if (::access(program.c_str(), X_OK) != 0)
            throw std::runtime_error(program + " is missing: build target hoofcharge-server");
        m_dir =
            std::filesystem::temp_directory_path() /
            ("hoof-refserver-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);

        std::vector<std::string> args = {program,
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--db",
                                         (m_dir / "server.db").string(),
                                         "--data-dir",
                                         std::string(assets) + "/Data",
                                         "--pwhash-ops",
                                         "min",
                                         "--pwhash-mem",
                                         "min"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        start(args);
    }

    ~ReferenceServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // The server's SQLite database (WAL mode): a test may read what it stored.
    std::string databasePath() const { return (m_dir / "server.db").string(); }

private:
    static int& counter() {
        static int value = 0;
        return value;
    }

    // Its output goes to a file in the directory, read here for the port; a pipe that
    // nobody drains would block the server once it fills with refusal lines.
    void start(const std::vector<std::string>& args) {
        const std::string logPath = (m_dir / "server.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int rc = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            m_pid = -1;
            throw std::runtime_error("cannot start " + args[0]);
        }
        // "hoofcharge-server: listening on 127.0.0.1:PORT (...)" once it accepts requests.
        const std::string marker = "listening on 127.0.0.1:";
        std::string output;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            output = readFile(logPath);
            const std::size_t at = output.find(marker);
            if (at != std::string::npos &&
                output.find(' ', at + marker.size()) != std::string::npos) {
                m_port = std::atoi(output.c_str() + at + marker.size());
                if (m_port > 0) return;
            }
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            ::usleep(10000);
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        throw std::runtime_error("hoofcharge-server did not start: " + output);
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace httptest
