/*
 * Sends requests through one libcurl multi handle without blocking the caller. start() sets up a
 * Transfer, adds it to the multi handle and returns its completion; each poll() lets libcurl move
 * data, which arrives through onData(), and passes finished transfers to finish(), which builds
 * the reply. Nothing progresses unless poll() is called. Whatever is still in flight at
 * destruction completes as cancelled.
 */
#include "platform/http.hpp"

#include <algorithm>
#include <curl/curl.h>
#include <mutex>
#include <vector>

#include "platform/http_transfer.hpp"

namespace platform {

// Owns everything libcurl points into during one request: the header list, the error buffer and
// the body. It lives on the heap so those addresses hold while transfers_ grows or shrinks.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    engine::Completion<HttpReply> completion;
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

// 0 is libcurl's own default.
long millis(double seconds) { return static_cast<long>(timeoutMillis(seconds)); }

}  // namespace

std::size_t HttpClient::onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // A body of exactly the limit is accepted; one byte more is not. The flag lets finish() tell
    // this abort from other write errors.
    if (t.body.size() + n > t.limit) {
        t.tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t.body.append(data, n);
    return n;
}

HttpClient::HttpClient(HttpSettings settings) : settings_(settings) {
    // libcurl's global set-up is done once per process, however many clients are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (auto& t : transfers_) {
        // Each easy handle leaves the multi handle before clear() frees it, and the multi handle
        // itself is cleaned up last.
        curl_multi_remove_handle(multi, t->easy);
        t->completion.complete(failedReply("request cancelled"));
    }
    transfers_.clear();
    curl_multi_cleanup(multi);
}

engine::Completion<HttpReply> HttpClient::start(std::string_view url, const std::string* body,
                                                std::string_view headerName, std::string_view headerValue, bool image) {
    std::string u(url);

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return failedRequest("cannot create an HTTP request");
    t->limit = image ? settings_.maxImageBytes : settings_.maxTextBytes;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, u.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(settings_.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(settings_.totalTimeout));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Refuses early when the server announces a larger size; onData() catches bodies that grow
    // past the limit unannounced.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
    if (image) {
        // Only pictures follow redirects. For a text GET or a POST, a 302 is itself the reply.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    if (body) {
        // A POST changes something at the service, so it goes out exactly once: libcurl
        // resends a request whose reused connection turns out closed, which would count a
        // score twice. A connection of its own, closed afterwards, is never "reused", and
        // a reply that never comes is a failure. Picture GETs keep the shared connections.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        // The size must be set before COPYPOSTFIELDS: libcurl then copies that many bytes, NULs
        // included, instead of stopping at the first NUL. The copy lets the caller's body go once
        // start() returns.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body->c_str());
        // No "Expect: 100-continue" round trip for larger bodies.
        t->headers = curl_slist_append(t->headers, "Expect:");
    }
    if (!headerName.empty())
        t->headers = curl_slist_append(t->headers, (std::string(headerName) + ": " + std::string(headerValue)).c_str());
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK)
        return failedRequest("cannot start the request");
    // Taken before the move, which leaves t null.
    auto completion = t->completion;
    transfers_.push_back(std::move(t));
    return completion;
}

void HttpClient::poll() {
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it =
            std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t->easy == msg->easy_handle; });
        if (it == transfers_.end()) continue;
        // Taken out of the list before it completes, so inFlight() no longer counts it and the
        // Transfer is freed at the end of this pass.
        std::unique_ptr<Transfer> t = std::move(*it);
        transfers_.erase(it);
        // Read before the handle is removed, because removal invalidates msg.
        int code = msg->data.result;
        curl_multi_remove_handle(multi, t->easy);
        finish(*t, code);
    }
}

void HttpClient::finish(Transfer& t, int code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    auto result = static_cast<CURLcode>(code);
    HttpReply r;
    // Size comes first: an abort from onData() reaches here as a plain write error, which would
    // hide the real reason.
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        r = failedReply("reply body larger than " + std::to_string(t.limit) + " bytes");
    } else if (result != CURLE_OK) {
        r = failedReply(curl_easy_strerror(result));
        if (t.errorBuffer[0]) r.error += std::string(": ") + t.errorBuffer;
    } else {
        r = statusReply(status, std::move(t.body));
    }
    // Set for failures too: a 200 reply that breaks off midway has ok false but status 200.
    r.status = status;
    t.completion.complete(std::move(r));
}

std::size_t HttpClient::inFlight() const { return transfers_.size(); }

}  // namespace platform
