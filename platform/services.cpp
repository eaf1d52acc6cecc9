/*
 * Builds the platform services for one world, feeds them their settings, polls them once per frame
 * and exposes them to the automation port as commands. The constructor creates the log first, then
 * the data directory and the services, and only then applies the configuration and installs the
 * hooks and commands that call back into them; the destructor removes those callbacks before the
 * members go. A file-wide pointer selects the instance that get() answers and that receives the
 * engine's log lines, and a Use scope switches it temporarily.
 */
#include "platform/services.hpp"

#include <stdexcept>

#include "engine/world.hpp"
#include "platform/fields.hpp"

namespace platform {

namespace {
// Does not own what it points to. The first instance constructed while it is null takes it, and
// destroying that instance sets it back to null without promoting another one.
Services* current = nullptr;

// Runs as an argument of the delegating constructor, before any member exists, which is why the
// registration has to work without an instance.
Config platformConfig() {
    Config c;
    Services::registerSettings(c);
    return c;
}

// A null pointer becomes JSON null, so the reply keeps its "dialog" member even when nothing is
// open.
Json dialogJson(const DialogView* d) {
    if (!d) return nullptr;
    return Json{{"kind", d->kind}, {"title", d->title}, {"message", d->message}, {"buttons", d->buttons}};
}

Json rectJson(const AdRect& r) { return Json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }

Json placeholdersJson(const std::vector<AdPlaceholder>& list) {
    Json out = Json::array();
    for (auto& p : list)
        out.push_back(
            {{"kind", p.kind}, {"label", p.label}, {"rect", rectJson(p.rect)}, {"seconds_left", p.secondsLeft}});
    return out;
}

// Accepts exactly the two lower-case words. Anything else, such as "On" or "1", is refused with an
// error that names the command, rather than being read as off.
bool onOff(const CommandArgs& args, std::size_t i, const char* command) {
    const std::string& w = args.at(i, "on|off");
    if (w == "on") return true;
    if (w == "off") return false;
    throw CommandError(std::string(command) + " takes on or off, not: " + w);
}
}  // namespace

// Ties each configuration class name to its settings struct. applyConfig() looks the classes up by
// these same names, so a rename or a new class has to be made in both places.
void Services::registerSettings(Config& config) {
    config.registerFields<HttpSettings>("HttpClient");
    config.registerFields<DisplayAdSettings>("DisplayAdNetwork");
    config.registerFields<VideoAdSettings>("VideoAdNetwork");
    config.registerFields<AnalyticsSettings>("Analytics");
}

Services::Services(engine::World& world, Options options) : Services(world, std::move(options), platformConfig()) {}

Services::Services(engine::World& world, Options options, Config config)
    : world_(world), options_(std::move(options)), config_(std::move(config)) {
    // Checked before anything is created: with an empty directory, prefs.json and analytics.jsonl
    // would resolve against the working directory.
    if (options_.dataDir.empty()) throw std::invalid_argument("platform services need a data directory");
    // The last argument keeps this log from installing itself as the engine's sink, because the
    // scope set up next chooses the log for each line.
    log_ = std::make_unique<Log>(options_.logFile, options_.logToStderr, false);
    // The engine's lines go to the log of the current game.
    sink_.emplace([this](engine::LogLevel level, std::string_view text) {
        (current ? current : this)->log_->write(level, text);
    });
    std::filesystem::create_directories(options_.dataDir);
    prefs_ = std::make_unique<Prefs>(options_.dataDir / "prefs.json");
    device_ = std::make_unique<Device>(options_.dataDir, options_.forceNetwork, options_.headless);
    http_ = std::make_unique<HttpClient>();
    dialogs_ = std::make_unique<Dialogs>(*device_);
    share_ = std::make_unique<Share>();
    displayAds_ = std::make_unique<LocalDisplayAdNetwork>();
    videoAds_ = std::make_unique<LocalVideoAdNetwork>();
    analytics_ = std::make_unique<LocalAnalytics>(options_.dataDir / "analytics.jsonl");
    // A config made without the platform's classes still may not name them wrongly later.
    if (!config_.knowsClass("HttpClient")) registerSettings(config_);
    // Has to follow the construction of the four services, since it writes into the settings
    // objects they hold.
    applyConfig();

    // Both callbacks capture this, so their handles are kept for the destructor to remove them.
    frameHook_ = world_.addFrameHook([this] { frame(); });
    sceneListener_ = world_.addSceneLoadedListener([this](const std::string&) { prefs_->sync(); });
    registerCommands();
    // Comes last, so an instance whose constructor throws is never published. A second instance
    // built while another is current stays in the background until a Use scope selects it.
    if (!current) current = this;
}

// Pending preferences and log lines are written while everything still works. Then the commands,
// hook and listener go, as they reach the members through this. The sink is released last, so
// engine lines logged during the earlier steps still find a log; with the pointer already null
// they fall back to this instance's own.
Services::~Services() {
    flush();
    commands_.clear();
    world_.removeFrameHook(frameHook_);
    world_.removeSceneLoadedListener(sceneListener_);
    if (current == this) current = nullptr;
    sink_.reset();
}

// Throws instead of returning null; callers that can run without services test exists() first.
Services& Services::get() {
    if (!current) throw std::logic_error("no platform services: construct platform::Services first");
    return *current;
}

bool Services::exists() { return current != nullptr; }

// Remembers the instance it replaces, so scopes nest: with A current, a Use of B makes get()
// answer B, and the end of the scope brings A back. Scopes must end in reverse order, and the
// remembered instance must still be alive by then.
Services::Use::Use(Services& services) : previous_(current) { current = &services; }

Services::Use::~Use() { current = previous_; }

// save() goes first because sync() only covers what has reached the file. It also gives a write
// that failed earlier another try.
void Services::flush() {
    prefs_->save();
    prefs_->sync();
    log_->flush();
}

// Copies the configured values into the live settings of each service. The commands below change
// some of those same objects directly, so calling this again can override what a command set.
void Services::applyConfig() {
    config_.applyFields("HttpClient", http_->settings());
    config_.applyFields("DisplayAdNetwork", displayAds_->settings());
    config_.applyFields("VideoAdNetwork", videoAds_->settings());
    config_.applyFields("Analytics", analytics_->settings());
}

void Services::frame() {
    // Standing at the start of the frame, this leaves any preference changed by the polls below to
    // the next sync.
    prefs_->sync();  // what the last frame wrote goes to disk: one flush for any number of changes
    double dt = world_.unscaledDeltaTime();  // ads count down in real time, also while paused
    http_->poll();
    displayAds_->poll(dt);
    videoAds_->poll(dt);
    analytics_->poll();
    device_->poll();
}

// commands_ holds what the port returns for as long as the handlers may run; the destructor clears
// it before the services they use are destroyed.
void Services::addCommand(const std::string& name, std::string usage, CommandHandler fn) {
    commands_.push_back(port_.addCommand(name, std::move(fn), std::move(usage)));
}

// Each handler captures this and looks its service up when the command runs. Unusable arguments
// raise CommandError, and a successful command answers the state as it stands after any change.
void Services::registerCommands() {
    addCommand("log", "log: the log lines written since the last `log`", [this](const CommandArgs&) {
        Json lines = Json::array();
        // Taking the lines empties the log's buffer, so a line appears in one reply only.
        for (auto& l : log_->takeLines()) lines.push_back({{"level", engine::toString(l.level)}, {"text", l.text}});
        return Json{{"lines", std::move(lines)}};
    });
    addCommand("prefs", "prefs: the preference store (secrets masked)", [this](const CommandArgs&) {
        return Json{{"prefs", prefs_->dump()}};
    });
    addCommand("network", "network online|offline|auto: the reachability answer from now on",
               [this](const CommandArgs& args) {
                   const std::string& w = args.at(0, "online|offline|auto");
                   if (w == "online")
                       device_->forceNetwork(true);
                   else if (w == "offline")
                       device_->forceNetwork(false);
                   else if (w == "auto")
                       device_->forceNetwork(std::nullopt);
                   else
                       throw CommandError("network takes online, offline or auto, not: " + w);
                   // Asked after the change, so the reply shows the answer now in force, also for
                   // auto.
                   return Json{{"online", device_->isOnline()}};
               });
    addCommand("dialog", "dialog: the open native dialog (kind, title, message, buttons) or null",
               [this](const CommandArgs&) {
                   // Waiting behind the open one.
                   std::size_t queued = dialogs_->pending() > 0 ? dialogs_->pending() - 1 : 0;
                   // The pending count includes the open dialog: 3 pending gives 2 queued. Zero is
                   // handled apart because subtracting from it would wrap in an unsigned count.
                   return Json{{"dialog", dialogJson(dialogs_->current())}, {"queued", queued}};
               });
    addCommand(
        "answer", "answer TEXT|dismiss: press the open dialog's button labelled TEXT, or dismiss it",
        [this](const CommandArgs& args) {
            const DialogView* d = dialogs_->current();
            if (!d) throw CommandError("no dialog is open");
            if (args.rest.empty()) throw CommandError("missing argument: button label or dismiss");
            // Tested before the labels, so this word closes the dialog rather than pressing a
            // button of the same name.
            if (args.rest == "dismiss") {
                dialogs_->dismiss();
            } else if (!dialogs_->answer(args.rest)) {
                // Lists the valid choices for the error: buttons Yes and No give "Yes, No", the
                // separator being added only once there is text before it.
                std::string labels;
                for (auto& b : d->buttons) labels += (labels.empty() ? "" : ", ") + b;
                throw CommandError("no button \"" + args.rest + "\" in the open dialog (buttons: " + labels + ")");
            }
            // Read again instead of reusing d, since the answer may have closed that dialog and
            // brought up the next one.
            return Json{{"dialog", dialogJson(dialogs_->current())}};
        });
    addCommand("ads", "ads [fill on|off | close]: the local display network's fill, or close the interstitial",
               [this](const CommandArgs& args) {
                   // Without arguments the command changes nothing and only reports.
                   if (args.size() > 0) {
                       const std::string& w = args.at(0, "fill|close");
                       if (w == "fill")
                           displayAds_->settings().fill = onOff(args, 1, "ads fill");
                       else if (w == "close") {
                           // Closing with nothing on screen is an error, so a script notices that
                           // the ad it expected never appeared.
                           if (!displayAds_->interstitialShowing()) throw CommandError("no interstitial is showing");
                           displayAds_->closeInterstitial();
                       } else
                           throw CommandError("ads takes fill on|off or close, not: " + w);
                   }
                   return Json{{"fill", displayAds_->settings().fill},
                               {"interstitial_showing", displayAds_->interstitialShowing()},
                               {"showing", placeholdersJson(displayAds_->placeholders())}};
               });
    addCommand("video", "video [ready|unready | result finished|skipped|failed]: the local rewarded-video network",
               [this](const CommandArgs& args) {
                   // A reference to the network's own settings, so the assignments below take
                   // effect without applyConfig() and the reply shows the new values.
                   auto& s = videoAds_->settings();
                   if (args.size() > 0) {
                       const std::string& w = args.at(0, "ready|unready|result");
                       if (w == "ready")
                           s.ready = true;
                       else if (w == "unready")
                           s.ready = false;
                       else if (w == "result") {
                           const std::string& r = args.at(1, "finished|skipped|failed");
                           if (r == "finished")
                               s.result = ShowResult::finished;
                           else if (r == "skipped")
                               s.result = ShowResult::skipped;
                           else if (r == "failed")
                               s.result = ShowResult::failed;
                           else
                               throw CommandError("video result takes finished, skipped or failed, not: " + r);
                       } else
                           throw CommandError("video takes ready, unready or result, not: " + w);
                   }
                   return Json{{"ready", s.ready},
                               {"result", toString(s.result)},
                               {"showing", videoAds_->videoShowing()},
                               {"seconds_left", videoAds_->videoSecondsLeft()}};
               });
    addCommand("analytics", "analytics [message FROM]: the analytics calls so far, or deliver a push message",
               [this](const CommandArgs& args) {
                   if (args.size() > 0) {
                       // Indexing the first word is valid here because the argument count was
                       // checked just above.
                       if (args.words[0] != "message")
                           throw CommandError("analytics takes no argument or message FROM, not: " + args.words[0]);
                       // Delivered before the calls are collected, so a call recorded during
                       // delivery is part of the same reply. Only the sender is given; the second
                       // field stays empty.
                       analytics_->deliverMessage({args.at(1, "sender"), {}});
                   }
                   Json calls = Json::array();
                   for (auto& c : analytics_->calls()) calls.push_back({{"op", c.op}, {"args", c.args}});
                   return Json{{"calls", std::move(calls)}};
               });
    addCommand("urls", "urls: the addresses the URL opener was asked to open", [this](const CommandArgs&) {
        return Json{{"urls", device_->openedUrls()}};
    });
    addCommand("shared", "shared: the texts given to the share sheet (the last is on the clipboard)",
               [this](const CommandArgs&) {
                   Json texts = Json::array();
                   for (auto& s : share_->shared()) texts.push_back(s.text);
                   return Json{{"shared", std::move(texts)}, {"clipboard", share_->clipboard()}};
               });
}

// Describes the ad covering the screen, or answers nullopt. An interstitial is looked for first
// and wins if a video is showing too; placeholders of other kinds are passed over. An interstitial
// labelled Demo gives: interstitial "Demo".
std::optional<std::string> Services::fullScreenAd() {
    for (const auto& ad : localDisplayAds().placeholders())
        if (ad.kind == "interstitial") return "interstitial \"" + ad.label + "\"";
    for (const auto& ad : localVideoAds().placeholders())
        if (ad.kind == "video") return "rewarded video \"" + ad.label + "\"";
    return std::nullopt;
}

}  // namespace platform
