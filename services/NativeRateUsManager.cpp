/*
 * Prepares the rate-us dialog from the component's fields on awake and hands it to the platform's
 * dialog service on each ShowPopUp call. The same prepared dialog is reused every time.
 */
#include "services/NativeRateUsManager.hpp"

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"

namespace game {

engine::Ref<NativeRateUsManager> NativeRateUsManager::Instance;

NativeRateUsManager::NativeRateUsManager() {
    defineOperation("ShowPopUp", [this] { ShowPopUp(); });
}

// Lets the dialog's texts and store targets be set by name; the button labels are fixed in awake.
void NativeRateUsManager::fields(platform::Fields& f) {
    f.field("rateUsTitle", rateUsTitle);
    f.field("rateUsMessage", rateUsMessage);
    f.field("rateUsAppleId", rateUsAppleId);
    f.field("rateUsApdroidAppUrl", rateUsApdroidAppUrl);
}

void NativeRateUsManager::awake() {
    engine::registerInstance(*this, Instance);
    // Built by a removed copy too; only the registered instance's dialog is shown.
    platform::RateDialog dialog;
    // The fields need their final values before awake, because the dialog is not rebuilt when they
    // change later.
    dialog.title = rateUsTitle;
    dialog.message = rateUsMessage;
    dialog.rateLabel = "Rate Us";
    dialog.declineLabel = "No Thanks";
    dialog.remindLabel = "Later";
    dialog.appleId = rateUsAppleId;
    dialog.androidUrl = rateUsApdroidAppUrl;
    dialog.onRate = [] { engine::log::info("rate us!!!"); };
    dialog.onDecline = [] { engine::log::info("rate us declined"); };
    dialog.onRemind = [] { engine::log::info("remind me later"); };
    dialog.onDismiss = [] { engine::log::info("rate us dialog dismissed :("); };
    ratePopUp = std::move(dialog);
}

void NativeRateUsManager::ShowPopUp() {
    engine::log::info("ShowPopUp Rateus");
    // Empty until awake has run; an earlier call leaves only the log line.
    if (!ratePopUp) return;
    platform::Services::get().dialogs().showRate(*ratePopUp);
}

}  // namespace game
