// The leaderboard service's request reader on any bytes: a head, then a chunked body fed in
// pieces whose sizes the input's first byte picks. Whatever comes, nothing is read past the
// bytes given, a complete head fits its cap, and a body never passes its cap.

#include <cstdlib>
#include <string>
#include <string_view>

#include "http_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr std::size_t max_head = 1024;
    constexpr std::uint64_t max_body = 256;
    leaderboard::RequestHead head;
    const auto result = leaderboard::parse_head(text, max_head, head);
    if (result.outcome != leaderboard::HeadResult::complete) return 0;
    if (result.length > text.size() || result.length > max_head) std::abort();
    if (head.path.find('\0') != std::string::npos) std::abort();
    leaderboard::ChunkedBody chunked;
    std::string body;
    for (std::size_t at = result.length; at < text.size();) {
        const auto view = text.substr(at, piece);
        const auto used = chunked.feed(view, body, max_body);
        if (used > view.size()) std::abort();
        at += used;
        if (used < view.size() || chunked.done() || chunked.failed() || chunked.too_large()) break;
    }
    if (body.size() > max_body || chunked.decoded() != body.size()) std::abort();
    return 0;
}
