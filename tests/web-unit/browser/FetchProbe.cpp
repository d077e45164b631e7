// A page program for the fetch backend's browser test: sends the requests named on its
// command line through engine::HttpClient, in that order, and prints each reply when
// dispatchPending() delivers it, one JSON line each, then "done".
//
//   web_fetch_probe CONNECT_SECONDS TOTAL_SECONDS (GET|POST URL [BODY])...

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/HttpClient.h"

namespace {

int g_waiting = 0;

void frame() {
    engine::HttpClient::dispatchPending();
    if (g_waiting == 0) {
        std::puts("done");
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: web_fetch_probe CONNECT TOTAL (GET|POST URL [BODY])...\n", stderr);
        return 2;
    }
    auto& client = engine::HttpClient::getInstance();
    client.setTimeouts(std::atof(argv[1]), std::atof(argv[2]));
    for (int i = 3; i < argc;) {
        engine::HttpRequest request;
        const bool post = std::string(argv[i]) == "POST";
        request.type = post ? engine::HttpRequest::Type::Post : engine::HttpRequest::Type::Get;
        request.url = i + 1 < argc ? argv[i + 1] : "";
        i += 2;
        if (post && i < argc) request.body = argv[i++];
        request.tag = std::to_string(g_waiting);
        request.callback = [](const engine::HttpResponse& reply) {
            --g_waiting;
            const nlohmann::json line = {
                {"tag", reply.tag},           {"succeed", reply.succeed},
                {"code", reply.responseCode}, {"body", reply.body.size() < 200 ? reply.body : ""},
                {"bytes", reply.body.size()}, {"error", reply.errorBuffer}};
            std::puts(line.dump().c_str());
        };
        ++g_waiting;
        client.send(std::move(request));
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
