#include "engine/log.hpp"

#include <cstdio>

namespace engine {

namespace {
log::Sink& sink() {
    static log::Sink s;
    return s;
}
}  // namespace

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "info";
        case LogLevel::warning: return "warning";
        case LogLevel::error: return "error";
    }
    return "info";
}

void log::setSink(Sink s) { sink() = std::move(s); }

void log::write(LogLevel level, std::string_view text) {
    if (auto& s = sink()) {
        s(level, text);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", toString(level), static_cast<int>(text.size()), text.data());
}

}  // namespace engine
