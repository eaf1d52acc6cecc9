#pragma once

// The analytics and push-messaging client the game reports to. The local client stands
// in for the real service's library: it appends each call as one JSON line
// {"op":"…","args":[…]} to analytics.jsonl in the data directory and keeps the calls of
// this run for the automation port's `analytics`. The messaging token is a Secret and is
// written masked.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/secret.hpp"

namespace platform {

class Fields;

// The service's own status codes of its dependency check.
enum class DependencyStatus {
    available = 0,
    unavailableDisabled = 1,
    unavailableInvalid = 2,
    unavailableMissing = 3,
    unavailablePermission = 4,
    unavailableUpdateRequired = 5,
    unavailableUpdating = 6,
    unavailableOther = 7,
};
const char* toString(DependencyStatus s);  // "Available", "UnavailableMissing", ...

struct PushMessage {
    std::string from;
    std::vector<std::pair<std::string, std::string>> data;
};

using EventParams = std::vector<std::pair<std::string, std::string>>;

class Analytics {
public:
    // The service's standard names.
    static constexpr const char* kLoginEvent = "login";
    static constexpr const char* kSignUpMethodProperty = "sign_up_method";

    virtual ~Analytics() = default;

    virtual DependencyStatus checkDependencies() = 0;
    // Completes with the status after the fix; may run on another thread in a real client.
    virtual void fixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void setCollectionEnabled(bool enabled) = 0;

    virtual void setUserId(std::string_view id) = 0;
    virtual void setUserProperty(std::string_view name, std::string_view value) = 0;
    virtual void logEvent(std::string_view name, const EventParams& params = {}) = 0;
    virtual void setCurrentScreen(std::string_view screenName, std::string_view screenClass) = 0;

    virtual void onTokenReceived(std::function<void(const Secret& token)> handler) = 0;
    virtual void onMessageReceived(std::function<void(const PushMessage&)> handler) = 0;
};

struct AnalyticsSettings {
    DependencyStatus dependencyStatus = DependencyStatus::available;  // answer of the check
    DependencyStatus statusAfterFix = DependencyStatus::available;    // answer after a fix
    void fields(Fields& f);
};

struct AnalyticsCall {
    std::string op;
    nlohmann::ordered_json args;  // an array
};

class LocalAnalytics : public Analytics {
public:
    LocalAnalytics(std::filesystem::path file, AnalyticsSettings settings = {});

    DependencyStatus checkDependencies() override;
    void fixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void setCollectionEnabled(bool enabled) override;
    void setUserId(std::string_view id) override;
    void setUserProperty(std::string_view name, std::string_view value) override;
    void logEvent(std::string_view name, const EventParams& params = {}) override;
    void setCurrentScreen(std::string_view screenName, std::string_view screenClass) override;
    void onTokenReceived(std::function<void(const Secret& token)> handler) override;
    void onMessageReceived(std::function<void(const PushMessage&)> handler) override;

    // Completes a pending dependency fix and hands a token to a new token subscriber;
    // called once a frame.
    void poll();
    // A push message arrives (the port's `analytics message FROM`).
    void deliverMessage(const PushMessage& message);

    AnalyticsSettings& settings() { return settings_; }
    const std::vector<AnalyticsCall>& calls() const { return calls_; }
    bool collectionEnabled() const { return collection_; }

private:
    void record(std::string op, nlohmann::ordered_json args);

    std::filesystem::path file_;
    AnalyticsSettings settings_;
    std::vector<AnalyticsCall> calls_;
    bool collection_ = false;
    std::vector<std::function<void(DependencyStatus)>> pendingFixes_;
    std::vector<std::function<void(const Secret&)>> tokenHandlers_;
    std::vector<std::function<void(const PushMessage&)>> messageHandlers_;
    std::size_t tokensDelivered_ = 0;  // token handlers that have had the token
    Secret token_;
    bool fileErrorLogged_ = false;
};

}  // namespace platform
