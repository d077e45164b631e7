// bench_server_ceiling: hoofcharge-server itself (same command line, daemon set-up,
// connection handling, keep-alive, request checks and form decoding) with one change:
// every request that passes the HTTP checks gets the same small JSON reply, without
// touching the database. What wrk measures against it is the most this server's request
// path gives on this machine: a true upper bound for the real loads.
//
// usage: bench_server_ceiling [hoofcharge-server flags]   (prints the bound port)

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "ServerSettings.h"

int main(int argc, char** argv) {
    hoofserver::ServerSettings settings;
    const auto command = settings.parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (command.outcome != hoofserver::ServerSettings::CommandLine::Outcome::Run) {
        std::fputs(command.text.c_str(), stderr);
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    hoofserver::HttpServer server(settings);
    const std::string body = R"({"code":"1","results":[]})";
    server.setHandler([&body](const hoofserver::ApiRequest&) {
        hoofserver::ApiReply reply;
        reply.body = body;
        return reply;
    });
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "bench_server_ceiling: %s\n", error.c_str());
        return 1;
    }
    std::printf("bench_server_ceiling: listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop, &received);
    server.stop();
    return 0;
}
