#pragma once

// The platform services of one run of the game, constructed by the app (and by tests)
// with a data directory. There is one live instance, reached with Services::get(). It
// installs the log sink, polls what needs polling from a frame hook of the World and
// registers the platform's automation-port commands.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation.hpp"
#include "platform/device.hpp"
#include "platform/http.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"

namespace engine {
class World;
}

namespace platform {

struct Options {
    std::filesystem::path dataDir;          // created if missing
    std::optional<bool> forceNetwork;       // --network online|offline
    bool headless = true;                   // URL opener records instead of opening, etc.
    std::filesystem::path logFile;          // empty: stderr only
    bool logToStderr = true;                // tests may keep stderr quiet
};

class Services {
public:
    Services(engine::World& world, Options options);
    ~Services();  // flushes prefs, unregisters the port commands and the frame hook
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    static Services& get();  // the one live instance (throws when there is none)
    static bool exists();

    Log& log() { return *log_; }
    Prefs& prefs() { return *prefs_; }
    Device& device() { return *device_; }
    HttpClient& http() { return *http_; }
    const Options& options() const { return options_; }

    // The app going to the background or quitting: everything that keeps state on disk
    // is written out now.
    void flush();

private:
    void frame();
    void registerCommands();
    void addCommand(const std::string& name, std::string usage, CommandHandler fn);

    engine::World& world_;
    Options options_;
    std::unique_ptr<Log> log_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<HttpClient> http_;
    int frameHook_ = 0;
    std::vector<std::string> commands_;
};

}  // namespace platform
