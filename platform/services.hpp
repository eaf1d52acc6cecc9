#pragma once

// The platform services of one run of the game, constructed by the app (and by tests)
// with a data directory. There is one live instance, reached with Services::get(). It
// installs the log sink, polls what needs polling from a frame hook of the World and
// registers the platform's automation-port commands (docs/automation.md, "Platform
// commands").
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
#include "platform/http.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/share.hpp"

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
    HttpClient& http() { return syncConfig(), *http_; }
    Dialogs& dialogs() { return *dialogs_; }
    Share& share() { return *share_; }
    DisplayAdNetwork& displayAds() { return syncConfig(), *displayAds_; }
    VideoAdNetwork& videoAds() { return syncConfig(), *videoAds_; }
    Analytics& analytics() { return syncConfig(), *analytics_; }
    // The local stand-ins, for the overlays that draw them and for tests.
    LocalDisplayAdNetwork& localDisplayAds() { return syncConfig(), *displayAds_; }
    LocalVideoAdNetwork& localVideoAds() { return syncConfig(), *videoAds_; }
    LocalAnalytics& localAnalytics() { return syncConfig(), *analytics_; }
    const Options& options() const { return options_; }
    // The full-screen ad on screen (an interstitial or a rewarded video), described as
    // "interstitial \"Ad …\"", or nothing. Like a native dialog it covers the whole game:
    // no tap or key reaches what is under it.
    std::optional<std::string> fullScreenAd();

    // The app going to the background or quitting: everything that keeps state on disk
    // is written out now.
    void flush();
    // Writes the --config overrides into the platform's settings when the config document
    // has changed since they were last written. The app loads the config after the
    // services exist, so this runs on every access to a configurable service and every
    // frame: the first scene's components already see the overrides.
    void syncConfig();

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
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<Share> share_;
    std::unique_ptr<LocalDisplayAdNetwork> displayAds_;
    std::unique_ptr<LocalVideoAdNetwork> videoAds_;
    std::unique_ptr<LocalAnalytics> analytics_;
    int frameHook_ = 0;
    int sceneListener_ = 0;
    std::optional<Json> appliedConfig_;
    std::vector<std::string> commands_;
};

}  // namespace platform
