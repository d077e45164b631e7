#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <cmath>
#include <exception>
#include <optional>

#include "engine/Log.h"

namespace engine {
namespace {

std::once_flag g_curlInit;

// Where a transfer's body goes: taken up to kMaxReplyBytes, then the transfer is ended.
struct BodySink {
    std::string* body;
    bool overflowed = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    const std::size_t bytes = size * count;
    if (bytes > kMaxReplyBytes - sink->body->size()) {
        // Fewer bytes taken than given: libcurl ends the transfer with a write error.
        sink->overflowed = true;
        return 0;
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Lets a transfer in progress notice a shutdown even between two waits of the worker.
int abortIfStopping(void* abortFlag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(abortFlag)->load() ? 1 : 0;
}

struct Transfer {
    CURL* easy;
    CURLM* multi;
    std::atomic<bool>* abort;
};

// Options that stay the same for every request of the handle. The handle is never reset,
// so its cookie engine (turned on by the empty cookie file name, which reads and writes
// no file) keeps the session's cookies for all later requests.
void setUpHandle(CURL* easy, std::atomic<bool>* abort) {
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, abortIfStopping);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, abort);
}

// Performs one request on the reused easy handle, setting every option that differs
// between requests. Returns std::nullopt when aborted by shutdown.
std::optional<HttpResponse> perform(const Transfer& transfer, const std::string& url,
                                    HttpRequest::Type type, const std::string& body,
                                    const std::string& tag, double connectSeconds,
                                    double totalSeconds) {
    CURL* easy = transfer.easy;
    HttpResponse response;
    response.tag = tag;
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::lround(connectSeconds * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::lround(totalSeconds * 1000.0));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    BodySink sink{&response.body};
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    // A body announced as too long is refused before any of it arrives.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));

    curl_slist* headers = nullptr;
    if (type == HttpRequest::Type::Post) {
        // Without this, bodies over 1 KiB would wait for a "100 Continue" first.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    CURLcode result = CURLE_OK;
    bool aborted = false;
    curl_multi_add_handle(transfer.multi, easy);
    for (;;) {
        int running = 0;
        if (curl_multi_perform(transfer.multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        if (CURLMsg* message = curl_multi_info_read(transfer.multi, &queued);
            message != nullptr && message->msg == CURLMSG_DONE) {
            result = message->data.result;
            break;
        }
        if (transfer.abort->load()) {
            aborted = true;
            break;
        }
        // Woken early by data, by the time-outs' own timers or by curl_multi_wakeup.
        curl_multi_poll(transfer.multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(transfer.multi, easy);
    // Nothing of this request may be reachable from the handle once it is over.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_slist_free_all(headers);
    if (aborted || result == CURLE_ABORTED_BY_CALLBACK) return std::nullopt;

    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.responseCode);
    if (sink.overflowed || result == CURLE_FILESIZE_EXCEEDED) {
        response.errorBuffer = kReplyTooLargeText;
        std::string().swap(response.body);  // a part of a reply is no reply
    } else if (result != CURLE_OK) {
        response.errorBuffer = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    } else if (response.responseCode < 200 || response.responseCode > 299) {
        response.errorBuffer = "HTTP status " + std::to_string(response.responseCode);
    } else {
        response.succeed = true;
    }
    return response;
}

}  // namespace

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::send(HttpRequest request) {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_callbacks.push_back(std::move(request.callback));
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_worker.joinable()) {
        m_stopping = false;
        m_abort = false;
        m_worker = std::thread([this] { workerMain(); });
    }
    m_jobs.push_back(
        Job{std::move(request.url), request.type, std::move(request.body), std::move(request.tag)});
    m_wake.notify_one();
}

void HttpClient::workerMain() {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (easy != nullptr) setUpHandle(easy, &m_abort);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_multi = multi;
    }
    Transfer transfer{easy, multi, &m_abort};
    for (;;) {
        Job job;
        double connectSeconds = 0;
        double totalSeconds = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            connectSeconds = m_connectTimeout;
            totalSeconds = m_totalTimeout;
        }
        std::optional<HttpResponse> response;
        if (easy == nullptr || multi == nullptr) {
            response = HttpResponse{job.tag, false, 0, {}, "HTTP client could not start"};
        } else {
            response = perform(transfer, job.url, job.type, job.body, job.tag, connectSeconds,
                               totalSeconds);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || !response) break;
        m_replies.push_back(std::move(*response));
        m_repliesReady.store(m_replies.size());
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_multi = nullptr;
    }
    if (multi != nullptr) curl_multi_cleanup(multi);
    if (easy != nullptr) curl_easy_cleanup(easy);
}

void HttpClient::shutdown() {
    ++m_generation;
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_abort = true;
        if (m_multi != nullptr) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
        worker.swap(m_worker);
    }
    m_wake.notify_all();
    if (worker.joinable()) worker.join();
    // Destroyed outside the lock: a callback's captures may run code of their own.
    std::deque<std::function<void(const HttpResponse&)>> dropped;
    dropped.swap(m_callbacks);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.clear();
    m_replies.clear();
    m_repliesReady.store(0);
    m_stopping = false;
    m_abort = false;
}

}  // namespace engine
