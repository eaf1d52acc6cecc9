#pragma once
// One-line log records on stderr. Callers never pass signing keys, signatures or hashed text.

#include <string_view>

namespace leaderboard {

enum class LogLevel { info, warning, error };

void log(LogLevel level, std::string_view text);

inline void log_info(std::string_view text) { log(LogLevel::info, text); }
inline void log_warning(std::string_view text) { log(LogLevel::warning, text); }
inline void log_error(std::string_view text) { log(LogLevel::error, text); }

}  // namespace leaderboard
