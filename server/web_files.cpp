#include "web_files.hpp"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace leaderboard {

namespace {

namespace fs = std::filesystem;

bool plain_name(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

// A regular file that is not a link, with its size and modification time for the ETag.
bool regular_file(const fs::path& path, std::string& tag) {
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  auto size = fs::file_size(path, ec);
  if (ec) return false;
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
  out = s.str();
  return static_cast<bool>(in) || in.eof();
}

bool accepts_gzip(const httplib::Request& req) {
  const auto accept = req.get_header_value("Accept-Encoding");
  return accept.find("gzip") != std::string::npos;
}

void serve(const fs::path& dir, const std::string& name, const httplib::Request& req, httplib::Response& res) {
  const auto type = web_content_type(name);
  std::string tag;
  if (!plain_name(name) || type.empty() || name.ends_with(".gz") || !regular_file(dir / name, tag)) {
    res.status = 404;
    res.set_content("not found\n", "text/plain");
    return;
  }
  fs::path file = dir / name;
  std::string gz_tag;
  bool gzip = accepts_gzip(req) && regular_file(dir / (name + ".gz"), gz_tag);
  if (gzip) {
    file = dir / (name + ".gz");
    tag = gz_tag;
  }
  // The names stay the same from build to build: the browser keeps a copy but asks each
  // time whether it is still current, which costs one small round trip.
  res.set_header("Cache-Control", "no-cache");
  res.set_header("ETag", tag);
  res.set_header("Vary", "Accept-Encoding");
  res.set_header("X-Content-Type-Options", "nosniff");
  if (req.get_header_value("If-None-Match") == tag) {
    res.status = 304;
    return;
  }
  std::string body;
  if (!read_file(file, body)) {
    res.status = 500;
    res.set_content("cannot read the file\n", "text/plain");
    return;
  }
  if (gzip) res.set_header("Content-Encoding", "gzip");
  res.set_content(std::move(body), type);
}

}  // namespace

std::string web_content_type(const std::string& name) {
  const auto ext = fs::path(name).extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".json") return "application/json";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".data") return "application/octet-stream";
  return {};
}

void register_web_files(httplib::Server& server, const std::string& dir) {
  const fs::path root(dir);
  server.Get("/", [root](const httplib::Request& req, httplib::Response& res) { serve(root, "index.html", req, res); });
  server.Get(R"(/([A-Za-z0-9._-]+))", [root](const httplib::Request& req, httplib::Response& res) {
    serve(root, req.matches[1], req, res);
  });
}

}  // namespace leaderboard
