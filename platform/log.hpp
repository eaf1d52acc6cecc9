#pragma once

// The game's log: every engine::log line goes through spdlog to stderr and, when a file
// is given, to that file; the lines are also kept for the automation port's `log`
// command, which answers the lines written since its last call.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace spdlog {
class logger;
}

namespace platform {

struct LogLine {
    engine::LogLevel level;
    std::string text;
};

class Log {
public:
    // Installs itself as the engine's log sink for as long as it lives, unless its
    // owner routes the engine's lines itself (the services: to the current game's log).
    explicit Log(const std::filesystem::path& file = {}, bool toStderr = true, bool installSink = true);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(engine::LogLevel level, std::string_view text);
    // The lines written since the last call (the oldest are dropped beyond kKeep).
    std::vector<LogLine> takeLines();
    void flush();

    static constexpr std::size_t kKeep = 10000;
    static constexpr std::size_t kMaxLineBytes = 16384;

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::deque<LogLine> pending_;
    std::optional<engine::log::SinkScope> sink_;
};

}  // namespace platform
