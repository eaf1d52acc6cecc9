#include "platform/services.hpp"

#include <stdexcept>

#include "engine/world.hpp"
#include "platform/automation.hpp"

namespace platform {

namespace {
Services* live = nullptr;

std::filesystem::path prepareDataDir(const std::filesystem::path& dir) {
    if (dir.empty()) throw std::invalid_argument("platform services need a data directory");
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

Services::Services(engine::World& world, Options options) : world_(world), options_(std::move(options)) {
    if (live) throw std::logic_error("platform services already exist");
    log_ = std::make_unique<Log>(options_.logFile, options_.logToStderr);
    prepareDataDir(options_.dataDir);
    prefs_ = std::make_unique<Prefs>(options_.dataDir / "prefs.json");
    device_ = std::make_unique<Device>(options_.dataDir, options_.forceNetwork, options_.headless);
    http_ = std::make_unique<HttpClient>();
    frameHook_ = world_.addFrameHook([this] { frame(); });
    registerCommands();
    live = this;
}

Services::~Services() {
    flush();
    for (auto& name : commands_) Automation::instance().removeCommand(name);
    world_.removeFrameHook(frameHook_);
    live = nullptr;
}

Services& Services::get() {
    if (!live) throw std::logic_error("no platform services: construct platform::Services first");
    return *live;
}

bool Services::exists() { return live != nullptr; }

void Services::flush() {
    prefs_->save();
    log_->flush();
}

void Services::frame() {
    http_->poll();
    device_->poll();
}

void Services::addCommand(const std::string& name, std::string usage, CommandHandler fn) {
    Automation::instance().addCommand(name, std::move(fn), std::move(usage));
    commands_.push_back(name);
}

void Services::registerCommands() {
    addCommand("log", "log: the log lines written since the last `log`", [this](const CommandArgs&) {
        Json lines = Json::array();
        for (auto& l : log_->takeLines()) lines.push_back({{"level", engine::toString(l.level)}, {"text", l.text}});
        return Json{{"lines", std::move(lines)}};
    });
    addCommand("prefs", "prefs: the preference store (secrets masked)",
               [this](const CommandArgs&) { return Json{{"prefs", prefs_->dump()}}; });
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
                   return Json{{"online", device_->isOnline()}};
               });
}

}  // namespace platform
