// bench_server_ceiling: answers every request with the same small JSON reply and nothing
// else, on the daemon setup hoofcharge-server uses (internal thread pool, epoll where
// available, same limits). What wrk measures against it is the most libmicrohttpd gives on
// this machine, the ceiling the server's own figures are compared with.
//
// usage: bench_server_ceiling [--listen-port PORT] [--threads N]   (prints the bound port)

#include <arpa/inet.h>
#include <microhttpd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kBody[] = R"({"code":"1","results":[]})";

// A response object per request, as the server makes one: a single shared response would
// serialise every worker thread on its internal lock and measure that lock, not the library.
MHD_Result answer(void*, MHD_Connection* connection, const char*, const char*, const char*,
                  const char*, size_t* uploadSize, void**) {
    if (*uploadSize != 0) {
        *uploadSize = 0;  // ignore any body
        return MHD_YES;
    }
    MHD_Response* response = MHD_create_response_from_buffer(
        sizeof kBody - 1, const_cast<char*>(kBody), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            "application/json; charset=utf-8");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned port = 0;
    unsigned threads = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--listen-port") == 0) port = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--threads") == 0) threads = std::atoi(argv[i + 1]);
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(static_cast<uint16_t>(port));
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ERROR_LOG, static_cast<uint16_t>(port), nullptr,
        nullptr, &answer, nullptr, MHD_OPTION_SOCK_ADDR, &loopback, MHD_OPTION_THREAD_POOL_SIZE,
        threads, MHD_OPTION_CONNECTION_LIMIT, 1024u, MHD_OPTION_CONNECTION_TIMEOUT, 30u,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(32768),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u, MHD_OPTION_END);
    if (!daemon) {
        std::fprintf(stderr, "bench_server_ceiling: cannot listen\n");
        return 1;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    std::printf("bench_server_ceiling: listening on 127.0.0.1:%u\n", info ? info->port : 0u);
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop, &received);
    MHD_stop_daemon(daemon);
    return 0;
}
