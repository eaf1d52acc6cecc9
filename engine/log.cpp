#include "engine/log.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct Sinks {
    log::Sink top;
    std::vector<std::pair<std::uint64_t, log::Sink>> scoped;
    std::uint64_t lastId = 0;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}
}  // namespace

log::SinkScope::SinkScope(Sink sink) : id_(++sinks().lastId) { sinks().scoped.emplace_back(id_, std::move(sink)); }

log::SinkScope::~SinkScope() {
    std::erase_if(sinks().scoped, [this](auto& entry) { return entry.first == id_; });
}

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "info";
        case LogLevel::warning: return "warning";
        case LogLevel::error: return "error";
    }
    return "info";
}

void log::setSink(Sink s) { sinks().top = std::move(s); }

void log::write(LogLevel level, std::string_view text) {
    auto& all = sinks();
    if (all.top) {
        all.top(level, text);
        return;
    }
    if (!all.scoped.empty()) {
        all.scoped.back().second(level, text);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", toString(level), static_cast<int>(text.size()), text.data());
}

}  // namespace engine
