// hoofcharge-server: the reference game server. Reads its settings (defaults, then the
// config file, then the flags), starts the HTTP service and runs until SIGINT or SIGTERM,
// on which it drains: no new connections, the requests in flight are answered, then exit.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "ServerSettings.h"

int main(int argc, char** argv) {
    hoofserver::ServerSettings settings;
    // The environment's key comes first: the config file and the flags win over it.
    if (const char* key = std::getenv("HOOFCHARGE_SIGNING_KEY"); key && *key) {
        settings.signingKey = key;
    }
    auto command = settings.parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    using Outcome = hoofserver::ServerSettings::CommandLine::Outcome;
    // A key file that cannot be read and values that do not fit together are bad settings
    // like a malformed flag: status 2, which the service manager does not retry.
    std::string settingError;
    if (command.outcome == Outcome::Run &&
        (!settings.readSigningKeyFile(&settingError) || !settings.validate(&settingError))) {
        command = {Outcome::Bad, settingError};
    }
    if (command.outcome == Outcome::Bad) {
        std::fprintf(stderr, "hoofcharge-server: %s\nRun with --help for every setting.\n",
                     command.text.c_str());
        return 2;
    }
    if (command.outcome == Outcome::Print) {
        std::fputs(command.text.c_str(), stdout);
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

    if (settings.webRoot.empty()) {
        const auto candidates = hoofserver::ServerSettings::defaultWebRoots();
        settings.webRoot = hoofserver::StaticFiles::findRoot(candidates);
        if (settings.webRoot.empty()) {
            std::fprintf(stderr,
                         "hoofcharge-server: no web build in %s or %s: /play/ answers 404 "
                         "(--web-root DIR names one)\n",
                         candidates[0].c_str(), candidates[1].c_str());
        }
    }
    if (!settings.webRoot.empty()) {
        std::fprintf(stderr, "hoofcharge-server: serving the web game from %s at /play/\n",
                     settings.webRoot.c_str());
    }

    hoofserver::HttpServer server(settings);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "hoofcharge-server: %s\n", error.c_str());
        // 3 lets a starting script tell a taken address (try another) from other failures.
        return server.addressInUse() ? 3 : 1;
    }
    const std::string host = settings.listen.substr(0, settings.listen.rfind(':'));
    const std::string where = hoofserver::GameStore::isPostgresUri(settings.db)
                                  ? "PostgreSQL"
                                  : settings.db + ", synchronous " + settings.synchronous;
    std::printf("hoofcharge-server: listening on %s:%d (database %s)\n", host.c_str(),
                server.port(), where.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr,
                 "hoofcharge-server: stopping (signal %d): finishing the requests in "
                 "flight\n",
                 received);
    server.stop();
    return 0;
}
