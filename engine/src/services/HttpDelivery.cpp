// What every HTTP backend of HttpClient shares: the one instance, the time-outs, the names
// of the kept cookie, and the delivery of queued replies to their callbacks on the main
// thread in the order sent.
// The transport (libcurl on a worker thread, the browser's fetch) is the backend's own.

#include <cmath>
#include <exception>

#include "engine/HttpClient.h"
#include "engine/Log.h"

namespace engine {

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    return instance;
}

void HttpClient::setTimeouts(double connectSeconds, double totalSeconds) {
    // A day at most: in milliseconds far inside libcurl's long, which a larger value
    // would overflow into 0, "no limit".
    constexpr double kMaxSeconds = 86400;
    auto valid = [](double seconds) {
        return std::isfinite(seconds) && seconds > 0.0 && seconds <= kMaxSeconds;
    };
    if (!valid(connectSeconds) || !valid(totalSeconds)) {
        // Zero would mean "no limit" to libcurl: exactly what these settings prevent.
        log("HttpClient: time-outs %g s / %g s refused; keeping %g s / %g s", connectSeconds,
            totalSeconds, m_connectTimeout, m_totalTimeout);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connectTimeout = connectSeconds;
    m_totalTimeout = totalSeconds;
}

double HttpClient::connectTimeout() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connectTimeout;
}

double HttpClient::totalTimeout() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_totalTimeout;
}

void HttpClient::keepCookie(const std::string& cookieName, const std::string& credentialName) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kept.cookieName == cookieName && m_kept.credentialName == credentialName) return;
    m_kept.cookieName = cookieName;
    m_kept.credentialName = credentialName;
    ++m_kept.version;
}

void HttpClient::dispatchPending() {
    HttpClient& client = getInstance();
    if (client.m_repliesReady.load() == 0 || client.m_dispatching) return;
    client.deliverQueued();
}

void HttpClient::deliverQueued() {
    std::deque<HttpResponse> ready;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ready.swap(m_replies);
        m_repliesReady.store(0);
    }
    // A callback that calls dispatchPending() again must not overtake the replies still
    // in `ready`: the flag keeps delivery in the order sent.
    m_dispatching = true;
    const std::uint64_t generation = m_generation;
    for (HttpResponse& response : ready) {
        // A callback shut the client down: the rest of the batch belongs to requests that
        // were dropped, and must not be matched with the callbacks of newer ones.
        if (m_generation != generation || m_callbacks.empty()) break;
        std::function<void(const HttpResponse&)> callback = std::move(m_callbacks.front());
        m_callbacks.pop_front();
        if (!callback) continue;
        try {
            callback(response);
        } catch (const std::exception& error) {
            log("HttpClient: reply callback for tag \"%s\" threw: %s", response.tag.c_str(),
                error.what());
        }
    }
    m_dispatching = false;
}

std::size_t HttpClient::inFlight() const {
    return m_callbacks.size();
}

}  // namespace engine
