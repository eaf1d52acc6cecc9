/*
 * Answers a request path with a file from one folder, or with a 404, 304 or 500 reply. The name is
 * checked and given a type before the disk is touched; then the file is examined, a gzipped
 * neighbour may take its place, and the ETag decides whether the body is read at all. Nothing is
 * cached between calls, so a replaced file is noticed at the next request.
 */
#include "web_files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace leaderboard {

namespace {

namespace fs = std::filesystem;

// 64 MiB, or 67108864 bytes; a file of exactly this size still passes.
constexpr std::uintmax_t max_file_bytes = 64u << 20;

bool plain_name(std::string_view name) {
  // Refusing a leading dot rules out ".." and hidden files; slashes and backslashes fail the
  // character test below, so a name cannot step into another folder.
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A regular file that is not a link and not too large, with an ETag from its size and time.
bool regular_file(const fs::path& path, std::string& tag) {
  std::error_code ec;
  // symlink_status looks at the link itself, where status would follow it and report the target as
  // a regular file.
  auto status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  auto size = fs::file_size(path, ec);
  if (ec || size > max_file_bytes) return false;
  auto time = fs::last_write_time(path, ec);
  if (ec) return false;
  std::ostringstream t;
  t << '"' << std::hex << size << '-' << time.time_since_epoch().count() << '"';
  tag = t.str();
  return true;
}

bool read_file(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  // An empty file sets the fail bit on s, not on in, so it counts as read, with an empty body.
  out = s.str();
  return !in.bad();
}

}  // namespace

const char* web_content_type(std::string_view name) {
  const auto dot = name.rfind('.');
  // The last dot decides and stays in ext: "app.min.js" gives ".js". The match is case-sensitive,
  // so "A.PNG" has no type.
  const auto ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".json") return "application/json";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  return nullptr;
}

WebFileReply WebFiles::serve(std::string_view path, std::string_view accept_encoding,
                             std::string_view if_none_match) const {
  std::string_view name = path == "/" ? std::string_view("index.html") : path.substr(1);
  // The type comes from the name without ".gz", so a compressed copy is sent under the type of the
  // file it unpacks to.
  const char* type = plain_name(name) && !name.ends_with(".gz") ? web_content_type(name) : nullptr;
  const fs::path dir(dir_);
  std::string tag;
  // The plain file must exist even when the gzipped one will be sent.
  if (type == nullptr || !regular_file(dir / std::string(name), tag))
    return WebFileReply{404, "not found\n"};
  fs::path file = dir / std::string(name);
  std::string gz_tag;
  const bool gzip = accept_encoding.find("gzip") != std::string_view::npos &&
                    regular_file(dir / (std::string(name) + ".gz"), gz_tag);
  if (gzip) {
    file = dir / (std::string(name) + ".gz");
    // Each form has its own tag, so the comparison below concerns the form this client would get.
    tag = gz_tag;
  }
  WebFileReply reply;
  reply.content_type = type;
  // The names stay the same from build to build: the browser keeps a copy but asks each
  // time whether it is still current, which costs one small round trip.
  reply.headers = {{"Cache-Control", "no-cache"},
                   {"ETag", tag},
                   {"Vary", "Accept-Encoding"},
                   {"X-Content-Type-Options", "nosniff"}};
  // A match skips reading the file; the 304 carries the headers but no body.
  if (if_none_match == tag) {
    reply.status = 304;
    return reply;
  }
  if (!read_file(file, reply.body)) return WebFileReply{500, "cannot read the file\n"};
  if (gzip) reply.headers.emplace_back("Content-Encoding", "gzip");
  return reply;
}

}  // namespace leaderboard
