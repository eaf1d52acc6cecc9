/*
 * Turns a request path into the bytes and content type of one file below a folder. The whole path
 * is decoded before it is split at '/', so an encoded "%2F" separates segments like a plain slash
 * and escaped dots meet the same checks. The walk then goes from one directory descriptor to the
 * next, with Fd closing each on every way out. A refused path, an absent file and a failed read
 * all come back as the same empty optional.
 */
#include "static_files.hpp"

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace leaderboard {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* content_type_of(std::string_view name) {
  static constexpr std::pair<std::string_view, const char*> types[] = {
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".svg", "image/svg+xml"},
      {".webp", "image/webp"},
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
      {".ico", "image/x-icon"},
      {".data", "application/octet-stream"},
  };
  // Matching is case-sensitive: "a.PNG" falls through to application/octet-stream.
  for (const auto& [ending, type] : types) {
    if (name.ends_with(ending)) return type;
  }
  return "application/octet-stream";
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  // A copy would close the same descriptor number twice, and the second close could hit a file
  // opened since.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // The bounds checks make a cut-off escape such as "%4" malformed. "%41" gives 4 * 16 + 1 =
      // 65, 'A'; "%2541" gives "%41", which is not decoded again.
      const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

StaticFolder::StaticFolder(std::string dir, std::size_t max_file_bytes)
    : dir_(std::move(dir)), max_file_bytes_(max_file_bytes) {}

std::optional<StaticFolder::File> StaticFolder::read(std::string_view encoded_path) const {
  const auto path = percent_decode(encoded_path);
  if (!path || path->empty()) return std::nullopt;
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    // A leading, trailing or doubled slash leaves an empty segment, which is refused: "a/" splits
    // into "a" and "".
    const auto slash = path->find('/', start);
    auto segment =
        path->substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // No climbing out, no hidden files, nothing a Windows-minded client might mean by "\".
    if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string::npos)
      return std::nullopt;
    segments.push_back(std::move(segment));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The folder itself may be a symbolic link; O_NOFOLLOW applies only to the names below it.
  auto folder = std::make_unique<Fd>(open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder->get() < 0) return std::nullopt;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    auto next = std::make_unique<Fd>(openat(folder->get(), segments[i].c_str(),
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next->get() < 0) return std::nullopt;
    folder = std::move(next);
  }
  // O_NONBLOCK keeps the open from hanging on a FIFO, since the file's type is known only
  // afterwards. fstat asks the open descriptor, so the file checked is the file read.
  const Fd file(openat(folder->get(), segments.back().c_str(),
                       O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) > max_file_bytes_) {
    return std::nullopt;
  }
  File out{std::string(static_cast<std::size_t>(info.st_size), '\0'),
           content_type_of(segments.back())};
  std::size_t got = 0;
  // One read may return less than asked. A file that shrank since fstat ends early and gives
  // nothing, not a body padded with zeros.
  while (got < out.body.size()) {
    const auto n = ::read(file.get(), out.body.data() + got, out.body.size() - got);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace leaderboard
