#pragma once
// The game's web page served by the service itself (--web DIR): the page, its script,
// its wasm and the files beside them, from the same origin as the protocol endpoints,
// so the page needs no address configured and no cross-origin rules.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leaderboard {

struct WebFileReply {
  int status = 200;
  std::string body;
  const char* content_type = "text/plain";
  std::vector<std::pair<const char*, std::string>> headers = {};
};

// The regular files directly in one folder, under "/NAME" ("/" is index.html). Only
// plain names are served (letters, digits, '.', '-', '_'; no leading dot, no folders, no
// links, no escapes); each with its type, revalidated through an ETag, and gzipped when
// the client accepts it and a NAME.gz lies beside it.
class WebFiles {
 public:
  explicit WebFiles(std::string dir) : dir_(std::move(dir)) {}
  // path as sent, without the query; the request's Accept-Encoding and If-None-Match.
  WebFileReply serve(std::string_view path, std::string_view accept_encoding,
                     std::string_view if_none_match) const;

 private:
  std::string dir_;
};

// The Content-Type of a file name; null for a kind the page never has.
const char* web_content_type(std::string_view name);

}  // namespace leaderboard
