#pragma once

// The gateway to the analytics and push-messaging service. Every time a component is
// created (also a copy that then removes itself) it checks the client library's
// dependencies, sends a login event and sets the sign-up method. The rest of the game
// reports the player, the active screen and the batting side through five operations;
// three of them send nothing while the device is offline. The messaging token is never
// written to the log.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object.hpp"
#include "platform/analytics.hpp"

namespace game {

class LorietManager : public engine::Component {
public:
    static engine::Ref<LorietManager> Instance;

    LorietManager();
    void awake() override;
    void start() override;

    // Last result of the dependency check; 7 (other) until one has answered.
    platform::DependencyStatus dependencyStatus() const {
        return static_cast<platform::DependencyStatus>(dependencyStatus_->load());
    }

    void SetUserId(std::string_view userName);
    void SetActiveScreenProperty(std::string_view screenName);
    void SetActiveScreenTeamProperty(std::string_view teamLabel);
    void SetCurrentScreenEvent(std::string_view screenName);
    void SetCurrentScreenCustomEvent(std::string_view screenName);
    void SetAnalyticsLoginEvent();
    void SetSignUpUserProperty();

private:
    void CheckDependencies();

    // Shared with the asynchronous fix's completion, which a real client may run on
    // another thread after this component is gone: it touches only this status and the
    // client library.
    std::shared_ptr<std::atomic<int>> dependencyStatus_ =
        std::make_shared<std::atomic<int>>(static_cast<int>(platform::DependencyStatus::unavailableOther));
};

}  // namespace game
