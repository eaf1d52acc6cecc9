#pragma once

// Owns the native rate-us dialog and shows it when ThirdPartyManager asks. The dialog
// is built once, when the component is created (also by a copy that then removes
// itself; only the registered instance's dialog is ever shown). The answers only write
// a log line: nothing is remembered, so the dialog keeps coming at its frequency.

#include <optional>
#include <string>

#include "engine/object.hpp"
#include "platform/dialogs.hpp"

namespace platform {
class Fields;
}

namespace game {

class NativeRateUsManager : public engine::Component {
public:
    static engine::Ref<NativeRateUsManager> Instance;

    std::string rateUsTitle;
    std::string rateUsMessage = "Enjoying the Game? Please give us a Review. Thanks for your support!";
    std::string rateUsAppleId;
    std::string rateUsApdroidAppUrl;

    NativeRateUsManager();
    void awake() override;
    void ShowPopUp();

    void fields(platform::Fields& f);

private:
    std::optional<platform::RateDialog> ratePopUp;
};

}  // namespace game
