// The side screens of the menu: the two exit dialogs (with the medium-rectangle ad when
// the record allows it, the device is online and the ad has loaded; the plain one
// otherwise), sharing the store link, the rating and more-games links, the rate-us
// offer, and the player-name panel's visibility.

#include <utility>

#include "engine/log.hpp"
#include "match/Singleton.hpp"
#include "menus/UIHandler.hpp"
#include "platform/services.hpp"
#include "services/DataGame.hpp"
#include "services/LorietManager.hpp"
#include "services/ThirdPartyManager.hpp"
#include "services/VarnelManager.hpp"

namespace game {

namespace {

// Does nothing when no LorietManager exists, so the dialogs also work in a scene without one.
void setActiveScreen(const char* name) {
    if (auto* loriet = LorietManager::Instance.get()) loriet->SetActiveScreenProperty(name);
}

void hideMediumRect() {
    if (auto* ads = VarnelManager::Instance.get()) ads->HideMediumRectBannerAds();
}

// An empty link is logged and never passed to the device, which covers link settings that were
// left blank.
void openLink(const std::string& url) {
    if (url.empty()) {
        engine::log::warning("UIHandler: no link to open");
        return;
    }
    platform::Services::get().device().openUrl(url);
}

}  // namespace

void UIHandler::DefineSideScreenOperations() {
    // ShareScreenshotWithText cannot be listed because it takes an argument; it is reached by name
    // through ShareGameHandler.
    const std::pair<const char*, void (UIHandler::*)()> operations[] = {
        {"ExitClickButton", &UIHandler::ExitClickButton},
        {"ExitOkButton", &UIHandler::ExitOkButton},
        {"ExitCloseButton", &UIHandler::ExitCloseButton},
        {"ExitWithOutImageOkButton", &UIHandler::ExitWithOutImageOkButton},
        {"ExitWithOutImageCloseButton", &UIHandler::ExitWithOutImageCloseButton},
        {"ShareGameHandler", &UIHandler::ShareGameHandler},
        {"AddRatingsHadler", &UIHandler::AddRatingsHadler},
        {"NativeRateUsHandler", &UIHandler::NativeRateUsHandler},
        {"MoreGamesHandler", &UIHandler::MoreGamesHandler},
        {"HideEditNameAndButton", &UIHandler::HideEditNameAndButton},
        {"ShowEditNameAndButton", &UIHandler::ShowEditNameAndButton},
    };
    for (auto [name, fn] : operations) defineOperation(name, [this, fn = fn] { (this->*fn)(); });
}

void UIHandler::ExitClickButton() {
    HideEditNameAndButton();
    // Without a record, or with any value other than 1, the plain dialog opens. Unlike
    // InGameClickHandler, this does not fall back to the shared record. Each failed condition
    // inside the block also falls through to the plain dialog, so a press always leads to one.
    if (dataGame && dataGame->NativeAdsExitOn == 1) {
        auto* ads = VarnelManager::Instance.get();
        if (!platform::Services::get().device().isOnline()) {
            engine::log::info("Error. Check internet connection!");
        } else if (ads && ads->IsMediumRectBannerAdsLoaded()) {
            ads->ShowMediumRectBannerAds();
            engine::setActive(UIExitWithImagePanel, true);
            setActiveScreen("Exit Screen");
            // Without this return the plain dialog would open on top of the one with the ad.
            return;
        }
    }
    engine::setActive(UIExitWithOutImagePanel, true);
    setActiveScreen("Exit Screen");
}

void UIHandler::ExitOkButton() {
    // If quit returns, the lines below still take away the ad and the panel.
    platform::Services::get().device().quit();
    hideMediumRect();
    engine::setActive(UIExitWithImagePanel, false);
}

void UIHandler::ExitCloseButton() {
    // The ad and the panel are shown by two separate calls in ExitClickButton, so both have to be
    // taken back here.
    hideMediumRect();
    engine::setActive(UIExitWithImagePanel, false);
}

void UIHandler::ExitWithOutImageOkButton() {
    // This dialog is opened without an ad, so there is none to hide.
    platform::Services::get().device().quit();
    engine::setActive(UIExitWithOutImagePanel, false);
}

void UIHandler::ExitWithOutImageCloseButton() { engine::setActive(UIExitWithOutImagePanel, false); }

void UIHandler::ShareGameHandler() {
    // The link is complete only on the primary instance, where awake added the package name; on
    // others it is still the address prefix. An empty link is dropped here without a warning,
    // unlike in openLink.
    if (!shareLinkAndroid.empty()) ShareScreenshotWithText(shareLinkAndroid);
}

void UIHandler::ShareScreenshotWithText(const std::string& text) {
    // Only the text is shared: no screenshot, no file, no separate link.
    platform::ShareRequest request;
    request.text = text;
    request.subject = "";
    request.mimeType = "text/html";
    request.chooserTitle = "";
    platform::Services::get().share().share(request);
}

// Opens the same store link that ShareGameHandler shares, so it too needs the primary instance.
void UIHandler::AddRatingsHadler() { openLink(shareLinkAndroid); }

void UIHandler::NativeRateUsHandler() {
    if (auto* rate = ThirdPartyManager::Instance.get())
        rate->ShowNativeRateUsPopUp();
    else
        engine::log::warning("UIHandler: no ThirdPartyManager for the rate-us prompt");
}

void UIHandler::MoreGamesHandler() { openLink(moreGamesAdndroid); }

// The panel is reached through the Singleton, not through a reference of this controller, so the
// game state must exist before this or ExitClickButton is called.
void UIHandler::HideEditNameAndButton() { engine::setActive(Singleton::instance->userNamePanel, false); }

void UIHandler::ShowEditNameAndButton() { engine::setActive(Singleton::instance->userNamePanel, true); }

}  // namespace game
