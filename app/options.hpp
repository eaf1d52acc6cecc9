#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The command line of `cricket`.
struct Options {
    bool headless = false;
    bool driver = false;
    std::string dataDir;
    std::string configFile;
    std::uint64_t seed = 0;  // 0: seeded from the clock
    bool seedGiven = false;
    std::optional<bool> network;  // --network online|offline
    std::string logFile;
};

// Parses argv; on a bad flag or value prints the message and returns the exit code to use.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace app
