#include "platform/log.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace platform {

namespace {
spdlog::level::level_enum toSpd(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::info: return spdlog::level::info;
        case engine::LogLevel::warning: return spdlog::level::warn;
        case engine::LogLevel::error: return spdlog::level::err;
    }
    return spdlog::level::info;
}
}  // namespace

Log::Log(const std::filesystem::path& file, bool toStderr, bool installSink) {
    std::vector<spdlog::sink_ptr> sinks;
    if (toStderr) sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_st>());
    std::string fileError;
    if (!file.empty()) {
        try {
            if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_st>(file.string()));
        } catch (const std::exception& e) {
            fileError = e.what();
        }
    }
    // Not registered with spdlog's global registry: each Log owns its logger.
    logger_ = std::make_shared<spdlog::logger>("cricket", sinks.begin(), sinks.end());
    logger_->set_pattern("%H:%M:%S.%e [%l] %v");
    logger_->set_level(spdlog::level::info);
    logger_->flush_on(spdlog::level::info);
    if (installSink) sink_.emplace([this](engine::LogLevel level, std::string_view text) { write(level, text); });
    if (!fileError.empty()) write(engine::LogLevel::error, "cannot open log file " + file.string() + ": " + fileError);
}

Log::~Log() {
    sink_.reset();
    logger_->flush();
}

void Log::write(engine::LogLevel level, std::string_view text) {
    // One line per call whatever the text holds: control characters are escaped and an
    // oversized line is cut. "{}" keeps braces in the text from being read as a format.
    logger_->log(toSpd(level), "{}", engine::log::escapeControls(engine::log::outside(text, kMaxLineBytes)));
    pending_.push_back({level, std::string(text)});
    while (pending_.size() > kKeep) pending_.pop_front();
}

std::vector<LogLine> Log::takeLines() {
    std::vector<LogLine> out(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    return out;
}

void Log::flush() { logger_->flush(); }

}  // namespace platform
