/*
 * Reads JSON under two limits, one on nesting and one on file size. parse_bounded_json reports
 * failure in its result, whereas read_json_file throws std::runtime_error and returns raw text
 * without parsing it.
 */
#include "bounded_json.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace leaderboard {

namespace {
// Thrown from the parser callback to stop at once; returning false there would only drop the
// container and parse on.
struct TooDeep {};
}  // namespace

BoundedJson parse_bounded_json(std::string_view text, int max_depth) {
  BoundedJson out;
  // The callback's depth counts the containers around the one that starts.
  const auto limit = [max_depth](int depth, nlohmann::ordered_json::parse_event_t event,
                                 nlohmann::ordered_json&) {
    // With max_depth 2, [[1]] passes (depths 0 and 1), while [[[1]]] throws at its third bracket,
    // depth 2.
    if ((event == nlohmann::ordered_json::parse_event_t::object_start ||
         event == nlohmann::ordered_json::parse_event_t::array_start) &&
        depth >= max_depth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    // The false makes bad syntax yield a discarded value instead of an exception; TooDeep still
    // gets through.
    out.doc = nlohmann::ordered_json::parse(text, limit, false);
    if (out.doc.is_discarded()) out.error = "not valid JSON";
  } catch (const TooDeep&) {
    // The throw leaves doc null, which is valid JSON, so it is marked discarded to agree with
    // error.
    out.doc = nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    out.error = "nested deeper than " + std::to_string(max_depth) + " levels";
  }
  return out;
}

std::string read_json_file(const std::string& path, const char* what) {
  // Non-blocking so a FIFO cannot hang the start; the type is checked on what was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw std::runtime_error(std::string("cannot open ") + what + " " + path + ": " +
                             std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::runtime_error(std::string(what) + " " + path + " is not a regular file");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      throw std::runtime_error(std::string("cannot read ") + what + " " + path + ": " +
                               std::strerror(errno));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Checked after each append, so text overshoots the limit by at most one buffer.
    if (text.size() > max_json_file_bytes) {
      ::close(fd);
      throw std::runtime_error(std::string(what) + " " + path + " is larger than " +
                               std::to_string(max_json_file_bytes) + " bytes");
    }
  }
  ::close(fd);
  return text;
}

}  // namespace leaderboard
