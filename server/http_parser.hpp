#pragma once
// Reading HTTP/1.x requests off a connection's bytes: the head in one piece once it is all in
// (never more than a cap of it held), then the body by Content-Length or chunk by chunk, counted
// against a cap whatever the framing. Nothing here touches a socket, so every hostile framing can
// be tried without one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace leaderboard {

struct RequestHead {
  std::string method;
  std::string path;  // as sent (still percent-encoded), without the query
  std::string unq;   // the query's "unq" value as sent; empty when there is none
  std::string accept_encoding;
  std::string if_none_match;
  bool form = false;                 // Content-Type application/x-www-form-urlencoded
  bool chunked = false;              // Transfer-Encoding: chunked
  std::uint64_t content_length = 0;  // when not chunked
  bool keep_alive = true;            // what the client asked for (HTTP/1.1 default, 1.0 opt-in)
  bool expect_continue = false;      // Expect: 100-continue
  bool http10 = false;
};

struct HeadResult {
  enum Outcome { incomplete, complete, bad, too_large } outcome = incomplete;
  std::size_t length = 0;   // bytes of the head, its blank line included (complete)
  const char* reason = "";  // why it is bad
};

// Parses a head at the start of data. incomplete: more bytes are needed (and fewer than max_bytes
// are there); too_large: max_bytes passed without its end; bad: not a request this server reads
// (a NUL anywhere, a malformed line, conflicting or unknown framing).
HeadResult parse_head(std::string_view data, std::size_t max_bytes, RequestHead& head);

// The body of a chunked request, decoded as its bytes come. Chunk-size lines and trailers are
// bounded; a malformed one fails the request.
class ChunkedBody {
 public:
  // Consumes bytes of data and appends the decoded ones to body; returns how many bytes of data
  // it consumed. Stops at the body's end, at a malformed byte, or before the decoded body would
  // pass limit bytes (too_large).
  std::size_t feed(std::string_view data, std::string& body, std::uint64_t limit);
  bool done() const { return state_ == State::done; }
  bool failed() const { return state_ == State::failed; }
  bool too_large() const { return state_ == State::too_large; }
  std::uint64_t decoded() const { return decoded_; }

 private:
  enum class State {
    size,
    extension,
    size_end,
    data,
    data_cr,
    data_lf,
    trailer,
    trailer_end,
    done,
    failed,
    too_large
  };
  State state_ = State::size;
  std::uint64_t chunk_left_ = 0;
  std::uint64_t decoded_ = 0;
  std::size_t line_bytes_ = 0;  // of the current size line or of all trailers
  bool size_digits_ = false;
  bool trailer_empty_ = true;  // the trailer line under way has no byte yet
};

// "HTTP/1.1 200 OK"'s reason phrases for the statuses this service sends.
const char* status_text(int status);

}  // namespace leaderboard
