#pragma once

// The platform services of one run of the game, constructed by the app (and by tests)
// with a data directory and the loaded --config document. They own the automation
// port's table and the config, install the log sink, poll what needs polling from a
// frame hook of the World and register the platform's port commands (docs/automation.md,
// "Platform commands").
//
// The game's components reach the services of the game they run in with
// Services::get(): the first services made are current until they go; a second game
// in the same process (a test) makes its own current for a scope with Services::Use.
//
// Settings of the platform's own parts can be given in the --config file under the
// classes "HttpClient", "DisplayAdNetwork", "VideoAdNetwork" and "Analytics".

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/analytics.hpp"
#include "platform/automation.hpp"
#include "platform/device.hpp"
#include "platform/dialogs.hpp"
#include "platform/fields.hpp"
#include "platform/http.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/share.hpp"

namespace engine {
class World;
}

namespace platform {

struct Options {
    std::filesystem::path dataDir;     // created if missing
    std::optional<bool> forceNetwork;  // --network online|offline
    bool headless = true;              // URL opener records instead of opening, etc.
    std::filesystem::path logFile;     // empty: stderr only
    bool logToStderr = true;           // tests may keep stderr quiet
};

class Services {
public:
    // Registers the platform's own settings classes; the app does this before it loads
    // the config, so the config is checked against them.
    static void registerSettings(Config& config);

    // `config` is loaded already: its overrides are written into the platform's settings
    // once, here. Without one, the services start from a config that knows only the
    // platform's classes and overrides nothing.
    Services(engine::World& world, Options options, Config config);
    Services(engine::World& world, Options options);
    ~Services();  // flushes prefs; drops the port commands and the frame hook
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    static Services& get();  // the current services (throws when there are none)
    static bool exists();

    // Makes `services` the current ones until the scope ends (the previous come back).
    class Use {
    public:
        explicit Use(Services& services);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Services* previous_;
    };

    Automation& port() { return port_; }
    Config& config() { return config_; }
    const Config& config() const { return config_; }
    Log& log() { return *log_; }
    Prefs& prefs() { return *prefs_; }
    Device& device() { return *device_; }
    HttpClient& http() { return *http_; }
    Dialogs& dialogs() { return *dialogs_; }
    Share& share() { return *share_; }
    DisplayAdNetwork& displayAds() { return *displayAds_; }
    VideoAdNetwork& videoAds() { return *videoAds_; }
    Analytics& analytics() { return *analytics_; }
    // The local stand-ins, for the overlays that draw them and for tests.
    LocalDisplayAdNetwork& localDisplayAds() { return *displayAds_; }
    LocalVideoAdNetwork& localVideoAds() { return *videoAds_; }
    LocalAnalytics& localAnalytics() { return *analytics_; }
    const Options& options() const { return options_; }
    // The full-screen ad on screen (an interstitial or a rewarded video), described as
    // "interstitial \"Ad …\"", or nothing. Like a native dialog it covers the whole game:
    // no tap or key reaches what is under it.
    std::optional<std::string> fullScreenAd();

    // Keeps a port entry as long as the services: for handlers that capture nothing
    // that dies sooner (the world, which outlives its services, or the game's Instances).
    void keep(PortEntry entry) { commands_.push_back(std::move(entry)); }

    // The app going to the background or quitting: everything that keeps state on disk
    // is written out now.
    void flush();

private:
    void applyConfig();
    void frame();
    void registerCommands();
    void addCommand(const std::string& name, std::string usage, CommandHandler fn);

    engine::World& world_;
    Options options_;
    Config config_;
    Automation port_;
    std::unique_ptr<Log> log_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<Share> share_;
    std::unique_ptr<LocalDisplayAdNetwork> displayAds_;
    std::unique_ptr<LocalVideoAdNetwork> videoAds_;
    std::unique_ptr<LocalAnalytics> analytics_;
    std::optional<engine::log::SinkScope> sink_;
    int frameHook_ = 0;
    int sceneListener_ = 0;
    PortEntries commands_;
};

}  // namespace platform
