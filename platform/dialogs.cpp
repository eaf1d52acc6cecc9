/*
 * Turns each dialog request into one queue entry, a view plus one callback per button, and closes
 * entries in the order they were shown. The front entry is the open one; answer() and dismiss()
 * both end it through close() and differ only in the callback they hand over.
 */
#include "platform/dialogs.hpp"

#include "engine/log.hpp"
#include "platform/device.hpp"

namespace platform {

void Dialogs::showAlert(AlertDialog alert) {
    Open o;
    o.view = {"alert", alert.title, alert.message, {alert.action}};
    o.actions.push_back(std::move(alert.onAction));
    o.onDismiss = std::move(alert.onDismiss);
    engine::log::info("dialog: " + alert.title);
    open_.push_back(std::move(o));
}

std::string Dialogs::rateAddress(const RateDialog& rate) const {
    if (device_.platform() == DevicePlatform::ios)
        return rate.appleId.empty() ? std::string()
                                    : "itms-apps://itunes.apple.com/app/id" + rate.appleId + "?action=write-review";
    return rate.androidUrl;
}

void Dialogs::showRate(RateDialog rate) {
    Open o;
    o.view = {"rate", rate.title, rate.message, {rate.rateLabel, rate.declineLabel, rate.remindLabel}};
    std::string address = rateAddress(rate);
    // The dialog's own action for "rate": the store's page, then the game's callback.
    o.actions.push_back([this, address, cb = std::move(rate.onRate)] {
        // With no address the store page is skipped, yet the game's callback still runs.
        if (!address.empty()) device_.openUrl(address);
        if (cb) cb();
    });
    o.actions.push_back(std::move(rate.onDecline));
    o.actions.push_back(std::move(rate.onRemind));
    o.onDismiss = std::move(rate.onDismiss);
    engine::log::info("dialog: " + rate.title);
    open_.push_back(std::move(o));
}

// Takes the callback by value because pop_front destroys the entry that held it; after this call a
// reference to that entry dangles.
void Dialogs::close(std::function<void()> then) {
    open_.pop_front();
    if (then) then();
}

bool Dialogs::answer(std::string_view label) {
    if (open_.empty()) return false;
    auto& o = open_.front();
    // Buttons and actions pair up by index, so both show methods must fill them in the same order.
    // Of two equal labels the first wins.
    for (std::size_t i = 0; i < o.view.buttons.size(); ++i) {
        if (o.view.buttons[i] != label) continue;
        close(std::move(o.actions[i]));
        return true;
    }
    return false;
}

bool Dialogs::dismiss() {
    if (open_.empty()) return false;
    close(std::move(open_.front().onDismiss));
    return true;
}

}  // namespace platform
