#pragma once
// Keeps the list of the HTTP server's open connections and enforces what libmicrohttpd's
// idle time-out cannot: a deadline for a whole request. Once a request line has arrived,
// the rest of the request (headers and body) must arrive within `requestSeconds`; one that
// trickles header lines or body bytes is cut (its socket shut down, which makes
// libmicrohttpd close it) by a watch thread that looks twice a second, and the cuts are
// logged as one summary line per look. A connection that sends nothing for `idleSeconds`
// after opening or after its previous reply (an idle kept-alive connection) is closed
// quietly. So one address cannot hold connection slots open for ever. Also counts the
// requests of each connection (for the keep-alive bound) and the requests in flight, and
// lets a drain end every connection that is between requests (for the shutdown). Owned by
// the HttpServer; the hooks run on libmicrohttpd's worker threads.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_set>

struct MHD_Connection;

namespace hoofserver {

class ConnectionWatch {
public:
    ConnectionWatch(int requestSeconds, int idleSeconds);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    void start();
    void stop();

    // libmicrohttpd's connection notification (MHD_OPTION_NOTIFY_CONNECTION), with this
    // watch as its closure.
    static void onNotify(void* watch, MHD_Connection* connection, void** socketContext, int code);

    // A request line has arrived: the request's deadline starts.
    void requestStarts(MHD_Connection* connection);
    // The request's head is complete; returns how many requests this connection has
    // begun, this one included.
    int requestBegins(MHD_Connection* connection);
    // The request has been read whole: it is being answered, no deadline holds it.
    void requestRead(MHD_Connection* connection);
    // The request begun on this connection has been answered (or abandoned; `byStop`:
    // because the server stopped before answering it).
    void requestEnds(MHD_Connection* connection, bool byStop = false);

    // Shuts the reading side of every connection that is between requests: it ends
    // before reading another one, while the requests already read are answered.
    void endIdleConnections();
    int requestsInFlight() const { return m_inFlight.load(); }
    int openConnections();
    // Connections cut for a request that missed its deadline, since the start.
    long slowRequestsCut() const { return m_slowCut.load(); }
    // Requests read but left unanswered when the server stopped (a drain leaves none).
    long requestsCutByStop() const { return m_cutByStop.load(); }

private:
    struct Tracked;
    static Tracked* tracked(MHD_Connection* connection);
    void watchLoop();
    // Cuts what has overstayed at `now`; returns how many were slow requests.
    int cutOverdue(std::int64_t now);

    const std::int64_t m_requestMillis;
    const std::int64_t m_idleMillis;
    std::atomic<int> m_inFlight{0};
    std::atomic<long> m_slowCut{0};
    std::atomic<long> m_cutByStop{0};
    std::mutex m_mutex;
    std::unordered_set<Tracked*> m_open;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_draining = false;  // guarded by m_mutex
    std::thread m_thread;
};

}  // namespace hoofserver
