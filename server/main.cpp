// hoofcharge-server: the reference game server. Reads its settings (defaults, then the
// config file, then the flags), starts the HTTP service and runs until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "ServerSettings.h"

int main(int argc, char** argv) {
    hoofserver::ServerSettings settings;
    std::vector<std::string> args(argv + 1, argv + argc);
    bool wantHelp = false;
    std::string error;
    if (!settings.parseCommandLine(args, &wantHelp, &error)) {
        std::fprintf(stderr, "hoofcharge-server: %s\n%s", error.c_str(),
                     hoofserver::ServerSettings::usage().c_str());
        return 2;
    }
    if (wantHelp) {
        std::fputs(hoofserver::ServerSettings::usage().c_str(), stdout);
        return 0;
    }

    // Block the stop signals before any worker thread starts, so that only sigwait() below
    // receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    hoofserver::HttpServer server(settings);
    if (!server.start(&error)) {
        std::fprintf(stderr, "hoofcharge-server: %s\n", error.c_str());
        return 1;
    }
    const std::string host = settings.listen.substr(0, settings.listen.rfind(':'));
    std::printf("hoofcharge-server: listening on %s:%d (database %s, synchronous %s)\n",
                host.c_str(), server.port(), settings.db.c_str(), settings.synchronous.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "hoofcharge-server: stopping (signal %d)\n", received);
    server.stop();
    return 0;
}
