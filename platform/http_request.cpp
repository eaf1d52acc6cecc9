// The parts of a request that do not depend on how it is sent: the settings, the public
// calls, the checks both clients (libcurl here, fetch in the browser) make before anything
// goes out, and how a finished transfer becomes a reply.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/fields.hpp"
#include "platform/http.hpp"
#include "platform/http_transfer.hpp"

namespace platform {

void HttpSettings::fields(Fields& f) {
    f.field("connectTimeout", connectTimeout);
    f.field("totalTimeout", totalTimeout);
    // The field table has no size_t overload, so the caps pass through signed copies. They are
    // written back in every mode; a configured -5 becomes 0, where a direct cast would give a huge
    // cap.
    long long text = static_cast<long long>(maxTextBytes), image = static_cast<long long>(maxImageBytes);
    f.field("maxTextBytes", text);
    f.field("maxImageBytes", image);
    maxTextBytes = static_cast<std::size_t>(std::max(0LL, text));
    maxImageBytes = static_cast<std::size_t>(std::max(0LL, image));
}

namespace {

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

double timeoutMillis(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    // Rounds up so that a tiny positive setting does not turn into 0, which means no time-out:
    // 0.0004 s gives 1 ms.
    return std::ceil(seconds * 1000.0);
}

HttpReply failedReply(std::string error) {
    HttpReply r;
    r.error = std::move(error);
    return r;
}

// The completion is already finished when returned, so callers handle a refused request just like
// a failed transfer.
engine::Completion<HttpReply> failedRequest(std::string error) {
    engine::Completion<HttpReply> c;
    c.complete(failedReply(std::move(error)));
    return c;
}

HttpReply statusReply(long status, std::string body) {
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    // Anything below 400 counts as ok, so an unfollowed 302 does too.
    if (status >= 400) {
        r.error = "HTTP error " + std::to_string(status);
    } else {
        r.ok = true;
    }
    return r;
}

std::optional<std::string> requestProblem(std::string_view url, std::string_view headerName,
                                          std::string_view headerValue) {
    std::string u(url);
    std::string lower = u.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
        return "not an http or https address: " + u.substr(0, 200);
    // The explicit length 4 keeps the NUL and the space in the set; without it the literal would
    // end at the NUL.
    if (u.find_first_of(std::string_view("\r\n\0 ", 4)) != std::string::npos)
        return "malformed address: " + u.substr(0, 200);
    // A line break would start another header, and a colon would end the name early. Colons in the
    // value are fine.
    if (hasLineBreak(headerName) || hasLineBreak(headerValue) || headerName.find(':') != std::string_view::npos)
        return "malformed header: " + std::string(headerName.substr(0, 100));
    return std::nullopt;
}

engine::Completion<HttpReply> HttpClient::post(std::string_view url, std::string body, std::string_view headerName,
                                               std::string_view headerValue) {
    // The pointer refers to this call's own parameter, so start() must not keep it. A null body is
    // what marks a GET.
    return send(url, &body, headerName, headerValue, false);
}

engine::Completion<HttpReply> HttpClient::get(std::string_view url) { return send(url, nullptr, {}, {}, false); }

engine::Completion<HttpReply> HttpClient::getImage(std::string_view url) { return send(url, nullptr, {}, {}, true); }

engine::Completion<HttpReply> HttpClient::send(std::string_view url, const std::string* body,
                                               std::string_view headerName, std::string_view headerValue, bool image) {
    if (auto problem = requestProblem(url, headerName, headerValue)) return failedRequest(std::move(*problem));
    return start(url, body, headerName, headerValue, image);
}

}  // namespace platform
