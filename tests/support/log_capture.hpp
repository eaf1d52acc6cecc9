/*
 * Replaces the engine's log sink while the object lives and keeps each line for tests to search.
 */
#pragma once

// Collects the engine's log lines ("warning: text") for the duration of a test scope.

#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"

namespace support_test {

class LogCapture {
public:
    LogCapture() {
        // The sink holds this object's address, hence no copying. The text is copied because a
        // string_view owns nothing.
        engine::log::setSink([this](engine::LogLevel level, std::string_view text) {
            lines.push_back(std::string(engine::toString(level)) + ": " + std::string(text));
        });
    }
    ~LogCapture() { engine::log::setSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The part must lie within one line; the level prefix counts too.
    bool contains(std::string_view part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::string all() const {
        std::string out;
        for (auto& l : lines) out += l + "\n";
        return out;
    }

    std::vector<std::string> lines;
};

}  // namespace support_test
