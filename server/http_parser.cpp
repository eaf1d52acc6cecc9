/*
 * Turns raw request bytes into a RequestHead and a decoded body, without doing any I/O. parse_head
 * keeps nothing between calls: it searches from the start each time, so a caller passes the whole
 * buffer again once more bytes have come. ChunkedBody instead keeps its place in members, so feed
 * takes just the bytes not yet consumed and its input may be cut at any point. Malformed input
 * comes back as an outcome or a state.
 */
#include "http_parser.hpp"

#include <algorithm>
#include <cstring>

namespace leaderboard {

namespace {

constexpr std::size_t max_size_line = 1024;  // a chunk-size line, extensions included
constexpr std::size_t max_trailers = 8 * 1024;
constexpr std::uint64_t max_content_length = std::uint64_t{1} << 50;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool starts_with_text(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_text(text.substr(0, prefix.size()), prefix);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The cast keeps bytes above 127 from turning negative where char is signed, so the range test
// drops them along with spaces and control characters. A header name with a space before its colon
// therefore fails.
bool is_token_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 32 || byte >= 127) return false;
  return std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each comma-separated item of a header value, trimmed.
template <class F>
void for_each_item(std::string_view value, F&& f) {
  // An empty value gives no item and a comma at the very end adds none, but two commas in a row
  // give an empty one: "a,,b" yields "a", "" and "b", while "a," yields just "a".
  while (!value.empty()) {
    const auto comma = value.find(',');
    f(trimmed(value.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

// The result keeps only the pointer, so reason has to outlive it; string literals do.
HeadResult bad(const char* reason) { return HeadResult{HeadResult::bad, 0, reason}; }

}  // namespace

HeadResult parse_head(std::string_view data, std::size_t max_bytes, RequestHead& head) {
  // Empty lines before a request are allowed (a client may end a body with an extra CRLF).
  std::size_t start = 0;
  while (start < data.size() && (data[start] == '\r' || data[start] == '\n')) ++start;
  // Two CRLF pairs or four bare LFs pass; a fifth such byte is refused.
  if (start > 4) return bad("blank lines before the request");
  const auto window = data.substr(0, std::min(data.size(), max_bytes));
  std::size_t end = std::string_view::npos;
  // The search begins after the skipped blank lines, which would otherwise look like the end of
  // the head. Either LF LF or LF CR LF ends it. With "GET / HTTP/1.1" and two CRLF pairs, the
  // first LF is at 15, the next CR at 16 and LF at 17, so end becomes 18.
  for (auto at = window.find('\n', start); at != std::string_view::npos;
       at = window.find('\n', at + 1)) {
    const auto next = at + 1;
    if (next < window.size() && window[next] == '\n') {
      end = next + 1;
      break;
    }
    if (next + 1 < window.size() && window[next] == '\r' && window[next + 1] == '\n') {
      end = next + 2;
      break;
    }
  }
  if (end == std::string_view::npos) {
    if (std::memchr(window.data(), 0, window.size()) != nullptr) return bad("NUL in the request");
    return HeadResult{data.size() >= max_bytes ? HeadResult::too_large : HeadResult::incomplete};
  }
  const auto text = window.substr(start, end - start);
  if (std::memchr(text.data(), 0, text.size()) != nullptr) return bad("NUL in the request");

  // Clears what an earlier request left in head. Up to here it is untouched; a bad result after
  // this point may leave it partly filled.
  head = RequestHead{};
  std::size_t line_start = 0;
  const auto next_line = [&]() -> std::string_view {
    const auto lf = text.find('\n', line_start);
    auto line = text.substr(line_start, lf - line_start);
    line_start = lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };

  // The request line: METHOD SP TARGET SP HTTP/1.x
  const auto request_line = next_line();
  // The first and last spaces bound the target: in "GET /a HTTP/1.1" they sit at 3 and 6, which
  // leaves the two bytes from 4. A further space ends up inside the target and is caught below.
  const auto first_space = request_line.find(' ');
  const auto last_space = request_line.rfind(' ');
  if (first_space == std::string_view::npos || last_space == first_space)
    return bad("malformed request line");
  const auto method = request_line.substr(0, first_space);
  const auto target = request_line.substr(first_space + 1, last_space - first_space - 1);
  const auto version = request_line.substr(last_space + 1);
  if (!is_token(method)) return bad("malformed method");
  if (target.empty() || target.find(' ') != std::string_view::npos) return bad("malformed target");
  if (version == "HTTP/1.0") {
    head.http10 = true;
    head.keep_alive = false;
  } else if (version != "HTTP/1.1") {
    return bad("unsupported HTTP version");
  }
  for (const char c : target) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) return bad("control character in target");
  }
  head.method = method;
  const auto question = target.find('?');
  head.path = target.substr(0, question);
  if (question != std::string_view::npos) {
    auto query = target.substr(question + 1);
    while (!query.empty()) {
      const auto amp = query.find('&');
      const auto item = query.substr(0, amp);
      // The first match wins, and only at the start of an item: "a=1&unq=x&unq=y" gives "x", and
      // "xunq=1" gives nothing.
      if (item.starts_with("unq=")) {
        head.unq = item.substr(4);
        break;
      }
      if (amp == std::string_view::npos) break;
      query.remove_prefix(amp + 1);
    }
  }

  bool has_length = false;
  bool has_encoding = false;
  bool seen_accept_encoding = false;
  bool seen_if_none_match = false;
  while (line_start < text.size()) {
    const auto line = next_line();
    if (line.empty()) break;
    if (line.front() == ' ' || line.front() == '\t') return bad("folded header line");
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon)))
      return bad("malformed header line");
    const auto name = line.substr(0, colon);
    const auto value = trimmed(line.substr(colon + 1));
    if (same_text(name, "content-length")) {
      // Sixteen digits stay below 10^16, so the sum below cannot overflow 64 bits; the cap of 2^50
      // is itself sixteen digits long. A sign or a list such as "5, 5" fails the digit test.
      if (value.empty() || value.size() > 16 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return bad("malformed Content-Length");
      std::uint64_t length = 0;
      for (const char c : value) length = length * 10 + static_cast<std::uint64_t>(c - '0');
      if (length > max_content_length) return bad("malformed Content-Length");
      if (has_length && length != head.content_length) return bad("conflicting Content-Length");
      has_length = true;
      head.content_length = length;
    } else if (same_text(name, "transfer-encoding")) {
      bool only_chunked = true;
      int items = 0;
      for_each_item(value, [&](std::string_view item) {
        ++items;
        if (!same_text(item, "chunked")) only_chunked = false;
      });
      // Exactly one "chunked" is accepted, in one header: "gzip, chunked", "chunked, chunked", an
      // empty value and a second Transfer-Encoding line are refused, because no other coding is
      // decoded here.
      if (!only_chunked || items != 1 || has_encoding) return bad("unsupported Transfer-Encoding");
      has_encoding = true;
      head.chunked = true;
    } else if (same_text(name, "connection")) {
      for_each_item(value, [&](std::string_view item) {
        if (same_text(item, "close")) head.keep_alive = false;
        // An HTTP/1.1 connection already persists by default, so the word is ignored there and
        // cannot undo a "close".
        if (same_text(item, "keep-alive") && head.http10) head.keep_alive = true;
      });
    } else if (same_text(name, "content-type")) {
      head.form = starts_with_text(value, "application/x-www-form-urlencoded");
    } else if (same_text(name, "accept-encoding")) {
      if (!seen_accept_encoding) head.accept_encoding = value;
      seen_accept_encoding = true;
    } else if (same_text(name, "if-none-match")) {
      if (!seen_if_none_match) head.if_none_match = value;
      seen_if_none_match = true;
    } else if (same_text(name, "expect")) {
      if (!same_text(value, "100-continue")) return bad("unsupported Expect");
      head.expect_continue = !head.http10;
    }
  }
  // Both framings at once is how requests are smuggled past a proxy: refused.
  if (has_length && has_encoding) return bad("both Content-Length and Transfer-Encoding");
  if (head.chunked) head.content_length = 0;
  // end counts from the start of data, so the length also covers the blank lines skipped at the
  // front.
  return HeadResult{HeadResult::complete, end, ""};
}

// Runs the state machine until data is used up or a final state is reached. A state either
// consumes bytes at i or leaves i alone for the next state to see. A count below data.size() means
// the body ended or was refused, and the bytes from there on are left to the caller.
std::size_t ChunkedBody::feed(std::string_view data, std::string& body, std::uint64_t limit) {
  std::size_t i = 0;
  while (i < data.size()) {
    const char c = data[i];
    switch (state_) {
      case State::size: {
        const int digit = hex_value(c);
        if (digit >= 0) {
          // Checked before multiplying: a value of at most 2^40 becomes less than 2^45, so the
          // 64-bit count cannot wrap. For "1a" it goes from 1 to 1 * 16 + 10 = 26.
          if (chunk_left_ > (std::uint64_t{1} << 40)) {
            state_ = State::failed;
            return i;
          }
          chunk_left_ = chunk_left_ * 16 + static_cast<std::uint64_t>(digit);
          size_digits_ = true;
          ++line_bytes_;
          ++i;
          continue;
        }
        if (!size_digits_) {
          state_ = State::failed;
          return i;
        }
        state_ = c == '\r' ? State::size_end : c == '\n' ? State::size_end : State::extension;
        if (c == '\n') continue;  // size_end sees the LF itself
        ++line_bytes_;
        ++i;
        continue;
      }
      case State::extension:
        if (c == '\n') {
          state_ = State::size_end;
          continue;
        }
        // line_bytes_ already holds the size digits, so the cap is on both together. A CR here
        // counts as one more extension byte; the LF alone ends the line.
        if (++line_bytes_ > max_size_line) {
          state_ = State::failed;
          return i;
        }
        ++i;
        continue;
      case State::size_end:
        if (c != '\n') {
          state_ = State::failed;
          return i;
        }
        ++i;
        line_bytes_ = 0;
        size_digits_ = false;
        // A size of zero marks the last chunk. Any other is held against the limit before its data
        // is read: with a limit of 100 and 90 bytes decoded, a chunk of 11 is refused whole and
        // body keeps its 90.
        if (chunk_left_ == 0) {
          state_ = State::trailer;
          trailer_empty_ = true;
        } else if (decoded_ + chunk_left_ > limit) {
          state_ = State::too_large;
          return i;
        } else {
          state_ = State::data;
        }
        continue;
      case State::data: {
        // Takes what has arrived of the chunk: with 3 of 10 bytes here, chunk_left_ stays at 7 and
        // the next call carries on.
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>(chunk_left_, static_cast<std::uint64_t>(data.size() - i)));
        body.append(data.data() + i, n);
        decoded_ += n;
        chunk_left_ -= n;
        i += n;
        // chunk_left_ is back at zero, which the size state relies on, as it builds the next size
        // on top of it.
        if (chunk_left_ == 0) state_ = State::data_cr;
        continue;
      }
      case State::data_cr:
        if (c == '\r') {
          state_ = State::data_lf;
          ++i;
        } else if (c == '\n') {
          state_ = State::size;
          ++i;
        } else {
          state_ = State::failed;
          return i;
        }
        continue;
      case State::data_lf:
        if (c != '\n') {
          state_ = State::failed;
          return i;
        }
        state_ = State::size;
        ++i;
        continue;
      case State::trailer:
        if (++line_bytes_ > max_trailers) {
          state_ = State::failed;
          return i;
        }
        ++i;
        if (c == '\n') {
          // A line end with nothing before it closes the trailers and the body. After a header
          // line, the LF only marks the next line as empty so far.
          if (trailer_empty_) {
            state_ = State::done;
            return i;
          }
          trailer_empty_ = true;
        } else if (c == '\r' && trailer_empty_) {
          state_ = State::trailer_end;
        } else {
          trailer_empty_ = false;
        }
        continue;
      case State::trailer_end:
        if (c != '\n') {
          state_ = State::failed;
          return i;
        }
        state_ = State::done;
        return i + 1;
      case State::done:
      case State::failed:
      case State::too_large:
        return i;
    }
  }
  return i;
}

const char* status_text(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    // Keeps the result a usable string for a status with no phrase here.
    default:
      return "Status";
  }
}

}  // namespace leaderboard
