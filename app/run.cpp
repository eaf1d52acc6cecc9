/*
 * Takes the program from its flags to its exit code. The objects are locals built in order of
 * need: world, services, backend, driver; leaving the function destroys them in reverse, so each
 * goes before what it refers to. Once the scene is loaded, one of three loops runs: commands from
 * stdin, a paced headless loop, or the window loop. All three end at the same final flush, while
 * failures during start-up return before it.
 */
#include "app/run.hpp"

#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

#include "app/driver.hpp"
#include "app/options.hpp"
#include "app/window_loop.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"

namespace app {

namespace {
// A signal handler may do very little; setting a flag of this type is allowed, and the headless
// loop reads it once a frame.
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

void flushServices(void*) {
    // The handler gets no context pointer, so it looks the services up itself and does nothing
    // when there are none.
    if (platform::Services::exists()) platform::Services::get().flush();
}
}  // namespace

int runGame(int argc, char** argv, const Game& game, const FrontEnd& frontEnd) {
    Options options;
    if (auto code = parseOptions(argc, argv, options)) return *code;
    // Comes before the world and services are made, since the process may be replaced here and
    // nothing would be cleaned up.
    if (frontEnd.prepare) frontEnd.prepare(options, argv);

    std::uint64_t seed = options.seedGiven
                             ? options.seed
                             : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::World world(seed);

    // Start-up order: every settings class is known, then the config is read and
    // checked, then the services are built from it and see its overrides once.
    platform::Config config;
    platform::Services::registerSettings(config);
    if (game.registerSettings) game.registerSettings(config);
    if (!options.configFile.empty()) {
        try {
            config.loadFile(options.configFile);
        } catch (const std::exception& e) {
            std::cerr << "cricket: " << engine::log::escapeControls(e.what()) << "\n";
            return 2;
        }
    }

    platform::Options platformOptions;
    platformOptions.dataDir = options.dataDir;
    platformOptions.forceNetwork = options.network;
    platformOptions.headless = options.headless;
    platformOptions.logFile = options.logFile;
    std::unique_ptr<platform::Services> services;
    try {
        // The config is moved into the services, so all settings must be registered and loaded
        // before this line.
        services = std::make_unique<platform::Services>(world, platformOptions, std::move(config));
    } catch (const std::exception& e) {
        std::cerr << "cricket: cannot start the platform services: " << e.what() << "\n";
        return 1;
    }

    if (game.install) game.install(world);

    std::unique_ptr<engine::Backend> backend = frontEnd.makeBackend(world, options);
    if (!backend) return 1;
    backend->setLifecycleHandler(&flushServices, nullptr);
    // Captures the local pointer by reference: the world must not render after this function has
    // returned.
    world.setRenderer([&backend](engine::World& w) { backend->render(w); });

    world.loadScene("MenuScene");
    // Made after the services and the backend, so it is destroyed first and its commands leave a
    // port that still exists.
    Driver driver(world, *backend, services->port());

    int code = 0;
    // The stdin loop needs a backend that is not real-time; with a window, --driver goes on to the
    // window loop, which gets the driver and the options.
    if (options.driver && !backend->realtime()) {
        code = driver.run(std::cin, std::cout);
    } else if (!backend->realtime()) {
        // Headless without the port: the game runs in real time until interrupted.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        engine::log::info("headless: running without a window until interrupted");
        auto next = std::chrono::steady_clock::now();
        while (!stopRequested && !driver.quitRequested()) {
            driver.stepFrame();
            // The deadline advances by a fixed 16667 microseconds, about 1/60 s, rather than from
            // the current time. Delays do not add up: after a slow frame the next ones run without
            // sleeping until they catch up.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    } else {
        code = runWindowLoop(world, *backend, driver, options);
    }
    services->flush();
    return code;
}

}  // namespace app
