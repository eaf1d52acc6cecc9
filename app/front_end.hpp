#pragma once

// What runs the frames: the app asks its front end for a backend once the game is
// installed. The headless front end is in every build; the window front end (SDL) only
// in `cricket-window`, which the headless binary starts in its place when a window is
// asked for.

#include <functional>
#include <memory>

#include "app/options.hpp"
#include "engine/backend/backend.hpp"
#include "engine/world.hpp"

namespace app {

struct FrontEnd {
    // Runs once the flags are read, before anything starts; may replace the process.
    std::function<void(const Options& options, char** argv)> prepare;
    std::function<std::unique_ptr<engine::Backend>(engine::World& world, const Options& options)> makeBackend;
};

// Headless only. Without --headless it hands the run to `cricket-window` beside the
// binary (the same flags, stdin and stdout); when there is none it says so and runs
// headless, as a build without a window backend does.
FrontEnd headlessFrontEnd();

}  // namespace app
