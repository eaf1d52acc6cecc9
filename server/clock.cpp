/*
 * Supplies UTC epoch seconds from the system clock or from the first line of a file, and converts
 * seconds to day numbers. FileClock rereads its file on each call and falls back on the last valid
 * value.
 */
#include "clock.hpp"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "log.hpp"
#include "validation.hpp"

namespace leaderboard {

std::int64_t SystemClock::now_utc_seconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

std::optional<std::int64_t> read_epoch_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string text;
  std::getline(in, text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return parse_whole_number(text, 0, 32503680000);  // up to the year 3000
}

}  // namespace

// Throws without a valid first value, so the fallback in now_utc_seconds has a real reading behind
// it.
FileClock::FileClock(std::string path) : path_(std::move(path)), last_good_(0) {
  const auto first = read_epoch_file(path_);
  if (!first) throw std::runtime_error("clock file " + path_ + " must hold a UTC epoch second");
  last_good_ = *first;
}

std::int64_t FileClock::now_utc_seconds() const {
  if (const auto value = read_epoch_file(path_)) {
    last_good_ = *value;
    return *value;
  }
  log_warning("clock file " + path_ + " unreadable; keeping the last time read");
  return last_good_;
}

std::int64_t utc_day(std::int64_t seconds) {
  constexpr std::int64_t day = 86400;
  // Rounds down, since plain division would put second -1 in day 0: here it gives -(86400 / 86400)
  // = -1.
  return seconds >= 0 ? seconds / day : -((-seconds + day - 1) / day);
}

}  // namespace leaderboard
