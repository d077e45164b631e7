// HttpClient's transport in the browser: the page's fetch(). As with libcurl on the
// desktop, requests go out one after another in the order sent, each bounded by the
// connect time-out (until the reply's headers arrive) and the total time-out, and each
// reply waits in the queue for dispatchPending() on the main thread. The browser keeps
// the cookies (same origin, credentials included), so the session cookie the server sets
// rides on later requests as it does with curl's cookie engine. Redirects are not followed.
// Where no fetch exists (node without its experimental fetch), every request fails with a
// clear error text, so the game shows its network failure as it does without a server.

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/HttpClient.h"
#include "engine/Log.h"

namespace engine {
namespace {

// A reply body may be this large (1 MiB, the desktop's cap); a longer one ends its fetch
// there and fails, so that a server streaming without end cannot make the game grow.
constexpr double kFetchReplyCap = 1024.0 * 1024.0;

// The fetch in progress: its number (0: none), so that a reply of a request dropped by
// shutdown() is told apart from the current one's.
std::uint32_t g_current = 0;
std::uint32_t g_lastId = 0;

// clang-format off
EM_JS(int, hoof_fetch_start, (std::uint32_t id, const char* url, int post, const char* body,
                              int bodyLength, double connectMs, double totalMs, double maxBytes), {
    const reply = (status, bytes, error) => {
        const length = bytes ? bytes.length : 0;
        const data = _malloc(length + 1);
        if (length) HEAPU8.set(bytes, data);
        const text = allocateUTF8(error || "");
        _hoof_fetch_reply(id, status, data, length, text);
        _free(data);
        _free(text);
    };
    if (typeof fetch !== "function") return 0;
    const controller = new AbortController();
    let why = "";
    const stop = (text) => { why = text; controller.abort(); };
    const connectTimer = setTimeout(
        () => stop("Connection timed out after " + Math.round(connectMs) + " milliseconds"), connectMs);
    let received = 0;
    const totalTimer = setTimeout(() => stop("Operation timed out after " + Math.round(totalMs) +
                                            " milliseconds with " + received + " bytes received"), totalMs);
    Module.hoofFetches = Module.hoofFetches || {};
    Module.hoofFetches[id] = controller;
    const init = { method: post ? "POST" : "GET", credentials: "include", redirect: "manual",
                   cache: "no-store", signal: controller.signal };
    if (post) {
        init.body = HEAPU8.slice(body, body + bodyLength);
        init.headers = { "Content-Type": "application/x-www-form-urlencoded" };
    }
    const done = (status, bytes, error) => {
        clearTimeout(connectTimer);
        clearTimeout(totalTimer);
        delete Module.hoofFetches[id];
        reply(status, bytes, error);
    };
    fetch(UTF8ToString(url), init).then(async (response) => {
        clearTimeout(connectTimer);
        if (response.type === "opaqueredirect") return done(0, null, "Redirect not followed");
        const parts = [];
        const reader = response.body ? response.body.getReader() : null;
        while (reader) {
            const { value, done: end } = await reader.read();
            if (end) break;
            received += value.length;
            if (received > maxBytes) {
                controller.abort();
                return done(response.status, null,
                            "reply body over " + maxBytes + " bytes: the transfer was ended there");
            }
            parts.push(value);
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const part of parts) { bytes.set(part, at); at += part.length; }
        done(response.status, bytes, "");
    }).catch((error) => {
        if (controller.signal.aborted && !why) return;  // dropped by shutdown
        done(0, null, why || ("Couldn't connect to server: " + (error && error.message || error)));
    });
    return 1;
});

EM_JS(void, hoof_fetch_abort, (std::uint32_t id), {
    const controller = Module.hoofFetches && Module.hoofFetches[id];
    if (controller) {
        delete Module.hoofFetches[id];
        controller.abort();
    }
});
// clang-format on

}  // namespace

// The browser's end of a fetch: queues the reply and starts the next request.
extern "C" EMSCRIPTEN_KEEPALIVE void hoof_fetch_reply(std::uint32_t id, int status,
                                                      const char* body, int length,
                                                      const char* error) {
    HttpClient::getInstance().fetchFinished(id, status, std::string(body, length), error);
}

HttpClient::~HttpClient() = default;

void HttpClient::send(HttpRequest request) {
    m_callbacks.push_back(std::move(request.callback));
    m_jobs.push_back(Job{std::move(request.url), request.type, std::move(request.body),
                         std::move(request.tag), m_batch.load()});
    startNext();
}

void HttpClient::startNext() {
    if (g_current != 0 || m_jobs.empty()) return;
    const Job& job = m_jobs.front();
    const bool http = job.url.rfind("http://", 0) == 0 || job.url.rfind("https://", 0) == 0;
    const std::uint32_t id = ++g_lastId;
    g_current = id;
    const bool started =
        http &&
        hoof_fetch_start(id, job.url.c_str(), job.type == HttpRequest::Type::Post, job.body.data(),
                         static_cast<int>(job.body.size()), m_connectTimeout * 1000.0,
                         m_totalTimeout * 1000.0, kFetchReplyCap) != 0;
    if (!started) {
        static bool told = false;
        if (http && !told) {
            told = true;
            log("HttpClient: this JavaScript engine has no fetch; requests fail");
        }
        fetchFinished(id, 0, {},
                      http ? "HTTP client could not start: no fetch in this JavaScript engine"
                           : "Protocol not supported (only http and https)");
    }
}

void HttpClient::fetchFinished(std::uint32_t id, int status, std::string body,
                               const std::string& error) {
    if (id != g_current || m_jobs.empty()) return;  // dropped by shutdown()
    g_current = 0;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    HttpResponse response;
    response.tag = std::move(job.tag);
    response.responseCode = status;
    if (!error.empty()) {
        response.errorBuffer = error;
    } else {
        response.body = std::move(body);
        if (status < 200 || status > 299)
            response.errorBuffer = "HTTP status " + std::to_string(status);
        else
            response.succeed = true;
    }
    m_replies.push_back(std::move(response));
    m_repliesReady.store(m_replies.size());
    startNext();
}

void HttpClient::shutdown() {
    ++m_generation;
    if (g_current != 0) hoof_fetch_abort(g_current);
    g_current = 0;
    // Destroyed after the queues are empty: a callback's captures may run code of their own.
    std::deque<std::function<void(const HttpResponse&)>> dropped;
    dropped.swap(m_callbacks);
    m_jobs.clear();
    m_replies.clear();
    m_repliesReady.store(0);
}

// The browser keeps the cookies and has no worker: dropping what was sent is all there is.
void HttpClient::cancelAll() {
    shutdown();
}

}  // namespace engine
