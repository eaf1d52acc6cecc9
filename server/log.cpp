/*
 * Stamps the text with UTC time and level and writes it to stderr as one line, under a mutex
 * shared by all callers.
 */
#include "log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace leaderboard {

void log(LogLevel level, std::string_view text) {
  static std::mutex mutex;
  const char* name = level == LogLevel::info      ? "info"
                     : level == LogLevel::warning ? "warning"
                                                  : "error";
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // Control characters from request data must not forge extra log lines.
  std::string clean(text);
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would count as negative and
  // turn into '?'. A tab or an embedded NUL is replaced too.
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%s [%s] %s\n", stamp, name, clean.c_str());
}

}  // namespace leaderboard
