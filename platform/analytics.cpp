/*
 * Records the game's calls through record(), which keeps them in memory and appends them to a
 * file, and acts out the service's answers. Fixes and token subscriptions wait in lists until
 * poll() serves them, while deliverMessage() hands a push message on at once. Those lists are
 * moved or copied before they are run, so a callback may add to them.
 */
#include "platform/analytics.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/log.hpp"
#include "platform/device_os.hpp"
#include "platform/fields.hpp"

namespace platform {

namespace {
// Indexed by the numeric value of DependencyStatus, so the order must follow the enum.
constexpr const char* kStatusNames[] = {
    "Available",           "UnavailableDisabled",   "UnavailableInvalid",
    "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdateRequired",
    "UnavailableUpdating", "UnavailableOther",
};

// Guards the cast: 3 gives unavailableMissing, while 8 or -1 throws.
DependencyStatus statusFrom(int code) {
    if (code < 0 || code > 7) throw ConfigError("dependency status must be 0 to 7, not " + std::to_string(code));
    return static_cast<DependencyStatus>(code);
}
}  // namespace

const char* toString(DependencyStatus s) {
    auto i = static_cast<int>(s);
    return i >= 0 && i <= 7 ? kStatusNames[i] : "UnavailableOther";
}

void AnalyticsSettings::fields(Fields& f) {
    int check = static_cast<int>(dependencyStatus), fix = static_cast<int>(statusAfterFix);
    f.field("dependencyStatus", check);
    f.field("statusAfterFix", fix);
    dependencyStatus = statusFrom(check);
    statusAfterFix = statusFrom(fix);
}

LocalAnalytics::LocalAnalytics(std::filesystem::path file, AnalyticsSettings settings)
    : file_(std::move(file)), settings_(settings) {}

void LocalAnalytics::record(std::string op, nlohmann::ordered_json args) {
    nlohmann::ordered_json line = {{"op", op}, {"args", args}};
    // The replace handler substitutes invalid UTF-8, on which dump() would otherwise throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // Stored before the file is touched, so calls() is complete even if the append fails. This
    // moves op and args, so the line must be built first.
    calls_.push_back({std::move(op), std::move(args)});
    // One write of a whole line to a file opened for appending: lines never interleave.
    // Non-blocking and not through a link, and only ever into a regular file: a FIFO
    // planted under the name would otherwise hang the game at its first event.
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
    std::string why;
    struct stat st {};
    if (fd < 0)
        why = std::strerror(errno);
    else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    // Only the first failure is logged; later calls still try the file again.
    if (!why.empty() && !fileErrorLogged_) {
        fileErrorLogged_ = true;
        engine::log::error("cannot append to " + file_.string() + ": " + why);
    }
}

DependencyStatus LocalAnalytics::checkDependencies() {
    record("checkDependencies", nlohmann::ordered_json::array({toString(settings_.dependencyStatus)}));
    return settings_.dependencyStatus;
}

void LocalAnalytics::fixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    record("fixDependencies", nlohmann::ordered_json::array());
    pendingFixes_.push_back(std::move(done));
}

// The flag only feeds collectionEnabled(); record() does not consult it, so calls are written
// whatever its value.
void LocalAnalytics::setCollectionEnabled(bool enabled) {
    collection_ = enabled;
    record("setCollectionEnabled", nlohmann::ordered_json::array({enabled}));
}

void LocalAnalytics::setUserId(std::string_view id) { record("setUserId", nlohmann::ordered_json::array({id})); }

void LocalAnalytics::setUserProperty(std::string_view name, std::string_view value) {
    record("setUserProperty", nlohmann::ordered_json::array({name, value}));
}

void LocalAnalytics::logEvent(std::string_view name, const EventParams& params) {
    // Starts as an object so that an event without parameters is written as {} and not null. A
    // repeated name keeps its last value.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (auto& [k, v] : params) p[k] = v;
    record("logEvent", nlohmann::ordered_json::array({name, p}));
}

void LocalAnalytics::setCurrentScreen(std::string_view screenName, std::string_view screenClass) {
    record("setCurrentScreen", nlohmann::ordered_json::array({screenName, screenClass}));
}

void LocalAnalytics::onTokenReceived(std::function<void(const Secret&)> handler) {
    record("onTokenReceived", nlohmann::ordered_json::array());
    tokenHandlers_.push_back(std::move(handler));
}

void LocalAnalytics::onMessageReceived(std::function<void(const PushMessage&)> handler) {
    record("onMessageReceived", nlohmann::ordered_json::array());
    messageHandlers_.push_back(std::move(handler));
}

void LocalAnalytics::poll() {
    auto fixes = std::move(pendingFixes_);
    // A callback that asks for another fix adds to this emptied list and is served on the next
    // poll.
    pendingFixes_.clear();
    for (auto& done : fixes) {
        // Set before done runs, so checkDependencies() called from it already returns the new
        // status.
        settings_.dependencyStatus = settings_.statusAfterFix;
        if (done) done(settings_.statusAfterFix);
    }
    if (tokensDelivered_ < tokenHandlers_.size()) {
        if (token_.empty()) {
            unsigned char bytes[16];
            std::string t = "local-token-";
            // Each byte gives one hex digit from its low four bits: 0x5c adds 'c'.
            if (randomBytes(bytes, sizeof bytes))
                for (unsigned char b : bytes) t += "0123456789abcdef"[b & 15];
            token_ = Secret(t);
        }
        record("tokenReceived", nlohmann::ordered_json::array({Secret::kMask}));
        // A subscriber hears the token once; later subscribers hear it on a later poll.
        std::size_t from = tokensDelivered_;
        // Advanced before the handlers run. With two served and a third added, from is 2 and only
        // index 2 is called; one that subscribes during the loop waits for the next poll.
        tokensDelivered_ = tokenHandlers_.size();
        auto handlers = tokenHandlers_;
        for (std::size_t i = from; i < handlers.size(); ++i)
            if (handlers[i]) handlers[i](token_);
    }
}

void LocalAnalytics::deliverMessage(const PushMessage& message) {
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    for (auto& [k, v] : message.data) data[k] = v;
    record("messageReceived", nlohmann::ordered_json::array({message.from, data}));
    // A copy, since a handler that subscribes another would otherwise grow the vector under the
    // loop; the new one misses this message.
    auto handlers = messageHandlers_;
    for (auto& h : handlers)
        if (h) h(message);
}

}  // namespace platform
