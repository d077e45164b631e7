#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/CredentialStore.h"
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

struct Transfer {
    CURL* easy;
    CURLM* multi;
    const std::atomic<bool>* abort;           // shutdown
    const std::atomic<std::uint64_t>* batch;  // the client's batch, moved on by cancelAll
    std::uint64_t jobBatch;                   // the batch of the request performed
};

// Whether the transfer's request was given up: the client stops, or its batch was cancelled.
bool abandoned(const Transfer& transfer) {
    return transfer.abort->load() || transfer.batch->load() != transfer.jobBatch;
}

// Lets a transfer in progress notice a shutdown or a cancel even between two waits of the
// worker.
int abortIfAbandoned(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return abandoned(*static_cast<const Transfer*>(transfer)) ? 1 : 0;
}

// Options that stay the same for every request of the handle. The handle is never reset,
// so its cookie engine (turned on by the empty cookie file name, which reads and writes
// no file) keeps the session's cookies for all later requests; the kept cookie goes to
// the credential store through CookieKeeper, never to a cookie file.
void setUpHandle(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, abortIfAbandoned);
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
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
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
        if (abandoned(transfer)) {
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
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);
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

// A cookie-file line: domain, subdomains flag, path, secure flag, expiry (seconds since
// 1970, 0 for a cookie of this run only), name, value, separated by tabs. Field `index`
// of `line` when it is one (printable bytes, seven fields), else std::nullopt.
std::optional<std::string_view> cookieField(std::string_view line, int index) {
    const bool printable = std::all_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
    });
    if (!printable || std::count(line.begin(), line.end(), '\t') != 6) return std::nullopt;
    std::size_t start = 0;
    for (int field = 0; field < index; ++field)
        start = line.find('\t', start) + 1;
    return line.substr(start, line.find('\t', start) - start);
}

std::optional<std::string_view> cookieNameOf(std::string_view line) {
    return cookieField(line, 5);
}

// Whether the cookie of `line` outlives this run: it has an expiry, still to come. (The
// engine lists a cookie the server ended until it next cleans up.)
bool lastsBeyondThisRun(std::string_view line) {
    const std::string_view expiry = cookieField(line, 4).value_or("");
    std::int64_t seconds = 0;
    const auto [end, error] =
        std::from_chars(expiry.data(), expiry.data() + expiry.size(), seconds);
    return error == std::errc() && end == expiry.data() + expiry.size() &&
           seconds > static_cast<std::int64_t>(std::time(nullptr));
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The cookie engine's lines of the cookie `name` that outlive this run, sorted, each
// ending in a newline.
std::string cookieLines(CURL* easy, std::string_view name) {
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return {};
    std::vector<std::string> lines;
    for (const curl_slist* item = list; item != nullptr; item = item->next) {
        if (cookieNameOf(item->data) == name && lastsBeyondThisRun(item->data))
            lines.emplace_back(item->data);
    }
    curl_slist_free_all(list);
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// The worker's side of keepCookie(): the stored cookie into the cookie engine when the
// names are taken up, and the engine's changes of it back into the credential store
// after every transfer. The stored lines are the cookie as the engine holds it, so its
// domain, path and expiry come back with it.
class CookieKeeper {
public:
    void follow(CURL* easy, std::uint64_t version, const std::string& cookieName,
                const std::string& credentialName) {
        if (version == m_version) return;
        m_version = version;
        m_cookieName = cookieName;
        m_credentialName = credentialName;
        m_stored.clear();
        if (cookieName.empty()) return;
        m_stored = CredentialStore::getInstance().get(credentialName).value_or("");
        const std::vector<std::string> lines = splitLines(m_stored);
        const bool valid = std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return cookieNameOf(line) == std::string_view(cookieName);
        });
        if (!valid) {
            log("HttpClient: the stored cookie %s (credential \"%s\") is not a cookie line; "
                "ignored and forgotten",
                cookieName.c_str(), credentialName.c_str());
            return;
        }
        for (const std::string& line : lines)
            curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
    }

    void storeChanges(CURL* easy) {
        if (m_cookieName.empty()) return;
        const std::string current = cookieLines(easy, m_cookieName);
        if (current == m_stored) return;
        CredentialStore& store = CredentialStore::getInstance();
        if (current.empty() ? store.remove(m_credentialName)
                            : store.set(m_credentialName, current)) {
            m_stored = current;
        } else {
            log("HttpClient: the cookie %s could not be stored; it lasts for this run only",
                m_cookieName.c_str());
        }
    }

private:
    std::uint64_t m_version = 0;
    std::string m_cookieName;
    std::string m_credentialName;
    std::string m_stored;  // what the credential store holds under m_credentialName
};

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
    m_jobs.push_back(Job{std::move(request.url), request.type, std::move(request.body),
                         std::move(request.tag), m_batch.load()});
    m_wake.notify_one();
}

void HttpClient::workerMain() {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (easy != nullptr) setUpHandle(easy);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_multi = multi;
    }
    CookieKeeper keeper;
    for (;;) {
        Job job;
        KeptCookie kept;
        double connectSeconds = 0;
        double totalSeconds = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_transferring = true;
            kept = m_kept;
            connectSeconds = m_connectTimeout;
            totalSeconds = m_totalTimeout;
        }
        std::optional<HttpResponse> response;
        if (easy == nullptr || multi == nullptr) {
            response = HttpResponse{job.tag, false, 0, {}, "HTTP client could not start"};
        } else {
            keeper.follow(easy, kept.version, kept.cookieName, kept.credentialName);
            const Transfer transfer{easy, multi, &m_abort, &m_batch, job.batch};
            response = perform(transfer, job.url, job.type, job.body, job.tag, connectSeconds,
                               totalSeconds);
            if (response) keeper.storeChanges(easy);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_transferring = false;
        m_transferEnded.notify_all();
        if (m_stopping) break;
        // Given up by cancelAll(): the worker goes on with the requests sent since.
        if (!response || job.batch != m_batch.load()) continue;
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

void HttpClient::cancelAll() {
    ++m_generation;
    std::deque<std::function<void(const HttpResponse&)>> dropped;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_batch;
        m_jobs.clear();
        m_replies.clear();
        m_repliesReady.store(0);
        if (m_multi != nullptr) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
        // The aborted transfer lets go of its connection before the caller goes on.
        m_transferEnded.wait(lock, [this] { return !m_transferring; });
    }
    // Destroyed outside the lock: a callback's captures may run code of their own.
    dropped.swap(m_callbacks);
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
    m_kept = KeptCookie{};
    m_stopping = false;
    m_abort = false;
}

}  // namespace engine
