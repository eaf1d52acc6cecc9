#pragma once
// Where the service's "now" comes from. The daily boards follow the UTC day of this clock.
// Tests replace the system clock with a file holding a UTC epoch second (--clock-file).

#include <atomic>
#include <cstdint>
#include <string>

namespace leaderboard {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_utc_seconds() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t now_utc_seconds() const override;
};

// Reads the file on every call so a test can move time while the service runs.
// The file must be readable at start; a later unreadable or malformed read keeps the last good
// value.
class FileClock final : public Clock {
 public:
  explicit FileClock(std::string path);
  std::int64_t now_utc_seconds() const override;

 private:
  std::string path_;
  mutable std::atomic<std::int64_t> last_good_;
};

// Days since 1970-01-01 UTC (floor division, so times before the epoch stay consistent).
std::int64_t utc_day(std::int64_t seconds);

}  // namespace leaderboard
