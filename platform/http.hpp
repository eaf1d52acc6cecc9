#pragma once

// HTTP client over libcurl's multi interface, driven once a frame from the World's frame
// hook: no threads. A request returns an engine::Completion that a routine co_awaits;
// the reply completes it on the main thread during poll(), and the routine resumes in the
// same frame's routine step.
//
// Only http and https addresses are fetched. Reply bodies are capped: a larger body is
// an error, never a truncated success.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.hpp"

namespace platform {

class Fields;

struct HttpReply {
    bool ok = false;    // transport worked and the status is below 400
    long status = 0;    // HTTP status, 0 when no reply came
    std::string body;   // the reply body as text (also on an HTTP error status)
    std::string error;  // what went wrong when !ok: the transport's message or "HTTP error 404"
};

struct HttpSettings {
    double connectTimeout = 10.0;         // seconds
    double totalTimeout = 30.0;           // seconds for the whole transfer
    std::size_t maxTextBytes = 1 << 20;   // feed and board replies
    std::size_t maxImageBytes = 4 << 20;  // downloaded pictures

    void fields(Fields& f);
};

// Why a request cannot be sent (not http or https, a control character in the address, a
// header that could add lines), or nothing when it can.
std::optional<std::string> requestProblem(std::string_view url, std::string_view headerName,
                                          std::string_view headerValue);

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();  // requests still in flight complete with an error
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POST `body` as is, with one extra header (e.g. "Content-Type", "application/json").
    engine::Completion<HttpReply> post(std::string_view url, std::string body, std::string_view headerName,
                                       std::string_view headerValue);
    // GET a text reply (capped like post) or an image (bytes in `body`, the larger cap,
    // redirects followed).
    engine::Completion<HttpReply> get(std::string_view url);
    engine::Completion<HttpReply> getImage(std::string_view url);

    // Moves transfers on and completes the ones that finished, in the order they finished.
    void poll();
    std::size_t inFlight() const;

    HttpSettings& settings() { return settings_; }

private:
    struct Transfer;
    // Checks the request (requestProblem) and hands it to start(), which sends it.
    engine::Completion<HttpReply> send(std::string_view url, const std::string* body, std::string_view headerName,
                                       std::string_view headerValue, bool image);
    engine::Completion<HttpReply> start(std::string_view url, const std::string* body, std::string_view headerName,
                                        std::string_view headerValue, bool image);
    void finish(Transfer& t, int code);
    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user);

    HttpSettings settings_;
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace platform
