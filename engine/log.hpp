#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { info, warning, error };

// The engine's log. The platform installs a sink that writes to stderr, a file and the
// automation port's buffer; until then lines go to stderr.
namespace log {
using Sink = std::function<void(LogLevel, std::string_view)>;

// A sink for as long as the scope lives. Scopes may end in any order; the newest one
// still alive receives the lines.
class SinkScope {
public:
    explicit SinkScope(Sink sink);
    ~SinkScope();
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;

private:
    std::uint64_t id_;
};

// A sink above every scope (a test capturing lines); nullptr removes it again.
void setSink(Sink sink);
void write(LogLevel level, std::string_view text);
inline void info(std::string_view text) { write(LogLevel::info, text); }
inline void warning(std::string_view text) { write(LogLevel::warning, text); }
inline void error(std::string_view text) { write(LogLevel::error, text); }

// Text from outside (a reply, a feed value, a link, a name, a command) for a log line:
// capped at `maxBytes` (the cut is said, with the full size) so one value cannot flood
// the log. Control characters are escaped by escapeControls, which every sink applies.
inline constexpr std::size_t kOutsideTextBytes = 256;
std::string outside(std::string_view text, std::size_t maxBytes = kOutsideTextBytes);

// Control characters (C0, DEL and the C1 range) written as \n, \r, \t or \xNN, so text
// in a line can neither start a forged line nor reach a terminal as an escape sequence.
std::string escapeControls(std::string_view text);
}  // namespace log

const char* toString(LogLevel level);

}  // namespace engine
