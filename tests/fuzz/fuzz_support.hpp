#pragma once

// Shared pieces of the fuzz targets: a headless world with the platform services on a
// scratch data folder, made once per process, and the bytes as text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/world.hpp"
#include "platform/services.hpp"

namespace fuzz_test {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A data folder of this process's own under the temporary directory.
inline std::filesystem::path scratchDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("cricket-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

struct Platform {
    explicit Platform(const char* name) {
        platform::Options options;
        options.dataDir = scratchDir(name);
        options.forceNetwork = false;
        options.headless = true;
        options.logToStderr = false;
        services = std::make_unique<platform::Services>(world, options);
    }
    engine::World world{1};
    std::unique_ptr<platform::Services> services;
};

}  // namespace fuzz_test
