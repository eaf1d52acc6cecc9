#include "platform/http.hpp"

#include <algorithm>
#include <cmath>
#include <curl/curl.h>
#include <mutex>
#include <vector>

#include "platform/fields.hpp"

namespace platform {

void HttpSettings::fields(Fields& f) {
    f.field("connectTimeout", connectTimeout);
    f.field("totalTimeout", totalTimeout);
    long long text = static_cast<long long>(maxTextBytes), image = static_cast<long long>(maxImageBytes);
    f.field("maxTextBytes", text);
    f.field("maxImageBytes", image);
    maxTextBytes = static_cast<std::size_t>(std::max(0LL, text));
    maxImageBytes = static_cast<std::size_t>(std::max(0LL, image));
}

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    engine::Completion<HttpReply> completion;
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

long millis(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;  // 0: libcurl's own default
    return static_cast<long>(std::ceil(seconds * 1000.0));
}

engine::Completion<HttpReply> failed(std::string error) {
    engine::Completion<HttpReply> c;
    HttpReply r;
    r.error = std::move(error);
    c.complete(std::move(r));
    return c;
}

}  // namespace

std::size_t HttpClient::onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t.body.size() + n > t.limit) {
        t.tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t.body.append(data, n);
    return n;
}

HttpClient::HttpClient(HttpSettings settings) : settings_(settings) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (auto& t : transfers_) {
        curl_multi_remove_handle(multi, t->easy);
        HttpReply r;
        r.error = "request cancelled";
        t->completion.complete(std::move(r));
    }
    transfers_.clear();
    curl_multi_cleanup(multi);
}

engine::Completion<HttpReply> HttpClient::start(std::string_view url, const std::string* body,
                                                std::string_view headerName, std::string_view headerValue, bool image) {
    if (auto problem = requestProblem(url, headerName, headerValue)) return failed(std::move(*problem));
    std::string u(url);

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return failed("cannot create an HTTP request");
    t->limit = image ? settings_.maxImageBytes : settings_.maxTextBytes;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, u.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(settings_.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(settings_.totalTimeout));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
    if (image) {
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
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body->c_str());
        // No "Expect: 100-continue" round trip for larger bodies.
        t->headers = curl_slist_append(t->headers, "Expect:");
    }
    if (!headerName.empty())
        t->headers = curl_slist_append(t->headers, (std::string(headerName) + ": " + std::string(headerValue)).c_str());
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) return failed("cannot start the request");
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
        std::unique_ptr<Transfer> t = std::move(*it);
        transfers_.erase(it);
        int code = msg->data.result;
        curl_multi_remove_handle(multi, t->easy);
        finish(*t, code);
    }
}

void HttpClient::finish(Transfer& t, int code) {
    HttpReply r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    auto result = static_cast<CURLcode>(code);
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        r.error = "reply body larger than " + std::to_string(t.limit) + " bytes";
    } else if (result != CURLE_OK) {
        r.error = curl_easy_strerror(result);
        if (t.errorBuffer[0]) r.error += std::string(": ") + t.errorBuffer;
    } else if (r.status >= 400) {
        r.error = "HTTP error " + std::to_string(r.status);
        r.body = std::move(t.body);
    } else {
        r.ok = true;
        r.body = std::move(t.body);
    }
    t.completion.complete(std::move(r));
}

std::size_t HttpClient::inFlight() const { return transfers_.size(); }

}  // namespace platform
