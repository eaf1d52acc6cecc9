#pragma once
// Read-only files of one folder, served under a path prefix (the promotion pictures; any other
// folder of static files the same way). Every byte of the path is the client's: it is decoded
// once, each segment is checked (no "..", no hidden names, no NUL, no backslash), the file is
// opened one folder at a time without following any link, and only a regular file of bounded
// size is read.

#include <optional>
#include <string>
#include <string_view>

namespace leaderboard {

// %XX decoded once; nothing for a malformed escape or a NUL, encoded or not.
std::optional<std::string> percent_decode(std::string_view text);

class StaticFolder {
 public:
  explicit StaticFolder(std::string dir, std::size_t max_file_bytes = 8 << 20);

  struct File {
    std::string body;
    const char* content_type;
  };
  // path: what follows the mount prefix, still percent-encoded, without the query.
  // Nothing when the path is refused or no such regular file exists.
  std::optional<File> read(std::string_view encoded_path) const;

 private:
  std::string dir_;
  std::size_t max_file_bytes_;
};

}  // namespace leaderboard
