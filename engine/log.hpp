#pragma once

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
}  // namespace log

const char* toString(LogLevel level);

}  // namespace engine
