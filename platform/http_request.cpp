// The parts of a request that do not depend on how it is sent: the public calls, and the
// checks both clients (libcurl here, fetch in the browser) make before anything goes out.

#include <algorithm>
#include <cctype>

#include "platform/http.hpp"

namespace platform {

namespace {

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::optional<std::string> requestProblem(std::string_view url, std::string_view headerName,
                                          std::string_view headerValue) {
    std::string u(url);
    std::string lower = u.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
        return "not an http or https address: " + u.substr(0, 200);
    if (u.find_first_of(std::string_view("\r\n\0 ", 4)) != std::string::npos)
        return "malformed address: " + u.substr(0, 200);
    if (hasLineBreak(headerName) || hasLineBreak(headerValue) || headerName.find(':') != std::string_view::npos)
        return "malformed header: " + std::string(headerName.substr(0, 100));
    return std::nullopt;
}

engine::Completion<HttpReply> HttpClient::post(std::string_view url, std::string body, std::string_view headerName,
                                               std::string_view headerValue) {
    return start(url, &body, headerName, headerValue, false);
}

engine::Completion<HttpReply> HttpClient::get(std::string_view url) { return start(url, nullptr, {}, {}, false); }

engine::Completion<HttpReply> HttpClient::getImage(std::string_view url) { return start(url, nullptr, {}, {}, true); }

}  // namespace platform
