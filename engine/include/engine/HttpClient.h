#pragma once
// (In the browser the transfers go through the page's fetch() instead, the browser keeping
// the cookies, with the same order, time-outs and error texts: web/FetchHttpClient.cpp.)
// The HTTP client (libcurl). Requests are performed one after another, in the order sent,
// on one worker thread; each reply is queued and delivered on the main thread by
// dispatchPending(), which the Director calls at the start of every frame, so callbacks
// run between frames and in the order the requests were sent. One cookie engine serves
// every request of the process: session cookies the server sets are sent back on later
// requests. They live in memory only, except the one cookie named by keepCookie(), which
// the credential store keeps across runs. Connect and total time-outs (seconds) bound
// every request, so a server that never answers ends in a failed reply. One process-wide
// instance; send() and dispatchPending() on the main thread.
//
// Requests go out as given: the URL unchanged, a POST body byte for byte (libcurl's form
// content type, no "Expect: 100-continue"), no other headers added. Only http and https
// URLs are accepted. Redirects are not followed. A reply body is taken up to
// kMaxReplyBytes: a longer one ends its transfer there and fails with kReplyTooLargeText.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// The largest reply body taken, in bytes. The largest real reply is the leaderboard's:
// 30 rows of a name (at most 12 bytes, 72 with every byte escaped) and a score, about
// 4 KiB at worst; 1 MiB is far beyond it and any other reply, and small enough that a
// server (or anything between) streaming without end cannot make the game grow. Every
// backend of the HTTP client keeps this cap.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{1} << 20;
// The error text of a reply cut off at kMaxReplyBytes (HttpResponse::errorBuffer).
inline constexpr const char* kReplyTooLargeText =
    "reply body over 1048576 bytes: the transfer was ended there";

struct HttpResponse {
    std::string tag;
    bool succeed = false;     // transport ok AND status 2xx
    long responseCode = 0;    // HTTP status, 0 when none
    std::string body;         // bytes as received (none of a reply over kMaxReplyBytes)
    std::string errorBuffer;  // curl's error text, or "HTTP status N"
};

struct HttpRequest {
    enum class Type { Get = 0, Post = 1 };
    std::string url;
    Type type = Type::Get;
    std::string body;  // POST body exactly as given; ignored for GET
    std::string tag;
    std::function<void(const HttpResponse&)> callback;  // run on the main thread
};

class HttpClient {
public:
    static HttpClient& getInstance();

    // Seconds; defaults 10 (connect) and 30 (whole request). Values that are not finite
    // and positive are refused with a log line and the old ones stay. Applies to requests
    // that start after the call.
    void setTimeouts(double connectSeconds, double totalSeconds);
    double connectTimeout() const;
    double totalTimeout() const;

    // Queues the request; the worker starts on first use (again after shutdown()).
    void send(HttpRequest request);
    // Runs the callbacks of every reply queued so far, in the order sent. Cheap when none.
    // Callbacks may send new requests.
    static void dispatchPending();
    // Sent and not yet delivered (includes replies waiting for dispatchPending()).
    std::size_t inFlight() const;
    // Replies performed and waiting for dispatchPending(); any thread.
    std::size_t repliesQueued() const { return m_repliesReady.load(); }

    // Keeps the cookie `cookieName` across runs, in the credential store under
    // `credentialName` (its lines in the cookie-file format: domain, path, expiry, value):
    // before the next request the stored cookie joins the cookie engine, and whenever a
    // reply sets, replaces or ends it the store is updated before that reply is queued.
    // Only a cookie with an expiry still to come is stored (one without lasts this run).
    // A stored entry that is not such a cookie is ignored (logged, its value never). Every
    // other cookie stays in memory. The same names again change nothing. Main thread.
    // In the browser the page keeps every cookie itself, so this has no effect there.
    void keepCookie(const std::string& cookieName, const std::string& credentialName);

    // Stops the worker: a transfer in progress is aborted at once, queued requests and
    // undelivered replies are dropped (their callbacks never run, also those of a batch
    // being delivered when a callback calls this) and the cookies are forgotten, as is
    // what keepCookie() named (what it stored stays stored). Returns promptly, never
    // later than the time-outs. Main thread.
    void shutdown();
    // Drops every request sent so far as shutdown() does (a transfer in progress is
    // aborted, queued requests and undelivered replies are dropped, their callbacks never
    // run), but the worker stays for the requests that follow, and so do the cookies and
    // what keepCookie() named. Returns promptly, once the transfer in progress has been
    // given up. Main thread.
    void cancelAll();

    // The browser backend's: the end of fetch number `id` (`error` empty when a reply came).
    void fetchFinished(std::uint32_t id, int status, std::string body, const std::string& error);

private:
    HttpClient() = default;
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // What the worker needs of a request. Callbacks never leave the main thread (they may
    // hold references that only the main thread may release), so the worker gets a copy
    // of the rest, and replies are matched to callbacks by order.
    struct Job {
        std::string url;
        HttpRequest::Type type = HttpRequest::Type::Get;
        std::string body;
        std::string tag;
        std::uint64_t batch = 0;  // m_batch when sent: cancelAll() drops older ones
    };
    // The cookie keepCookie() named, as the worker reads it.
    struct KeptCookie {
        std::string cookieName;
        std::string credentialName;
        std::uint64_t version = 0;  // counts keepCookie() changes
    };
    void workerMain();
    void deliverQueued();
    void startNext();  // the browser backend's: fetches the next waiting request

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_transferEnded;  // the worker is between two transfers again
    bool m_transferring = false;              // guarded by m_mutex
    std::deque<Job> m_jobs;                   // waiting for the worker
    std::deque<HttpResponse> m_replies;       // performed, waiting for the main thread
    std::deque<std::function<void(const HttpResponse&)>> m_callbacks;  // main thread only
    std::thread m_worker;
    bool m_stopping = false;
    std::atomic<bool> m_abort{false};
    // Counts cancelAll() calls: a job of an earlier batch is aborted, its reply dropped.
    std::atomic<std::uint64_t> m_batch{0};
    std::atomic<std::size_t> m_repliesReady{0};
    bool m_dispatching = false;
    // Counts shutdowns (main thread), so a batch being delivered stops at one.
    std::uint64_t m_generation = 0;
    KeptCookie m_kept;  // guarded by m_mutex
    double m_connectTimeout = 10.0;
    double m_totalTimeout = 30.0;
    void* m_multi = nullptr;  // the worker's libcurl multi handle, to wake it on shutdown
};

}  // namespace engine
