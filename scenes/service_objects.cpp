/*
 * Creates the service components and fills in their settings in two steps: the values written here
 * go on first, then the config is applied over them under the class's name. The config is
 * registered with the same sceneValues functions, so both sides start from one set of values. The
 * two video components take only a game id, which passes through a small settings struct instead.
 * The state sections look up the running services each time they are read, so they follow whatever
 * instances exist at that moment.
 */
#include "scenes/service_objects.hpp"

#include "menus/UIHandler.hpp"
#include "platform/automation.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"
#include "services/DataGame.hpp"
#include "services/KestrinMobileAdsDemoScript.hpp"
#include "services/LorietManager.hpp"
#include "services/NativeRateUsManager.hpp"
#include "services/PopupManager.hpp"
#include "services/ThirdPartyManager.hpp"
#include "services/TovexAdsManager.hpp"
#include "services/TovexVideoAdsManager.hpp"
#include "services/VarnelManager.hpp"
#include "services/inGamePromotion.hpp"

namespace game {

namespace {

// The game's own account values and store pages.
constexpr const char* kFeed = "http://127.0.0.1:8080/feed";
constexpr const char* kVideoGameId = "3000001";
constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.sixhitter.cricket";

void sceneValues(inGamePromotion& p) {
    p.url_android = kFeed;
    p.url_iOS = kFeed;
}

// The class name picks the overload, both here and when sceneValues is passed to registerFields,
// so a new settings class needs an overload of its own or a default in its members.
void sceneValues(KestrinMobileAdsDemoScript& k) {
    k.andoirdAppId = "kestrin-app-android-cricket";
    k.iOSAppId = "kestrin-app-ios-cricket";
    k.androidBannerId = "kestrin-banner-android";
    k.androidInterstitialId = "kestrin-interstitial-android";
    k.androidMediumBannerId = "kestrin-mrect-android";
    k.iOSBannerId = "kestrin-banner-ios";
    k.iOSInterstitialId = "kestrin-interstitial-ios";
    k.iOSMediumBannerId = "kestrin-mrect-ios";
    k.testDeviceId = "0123456789ABCDEF0123456789ABCDEF";
}

void sceneValues(NativeRateUsManager& r) {
    r.rateUsTitle = "Cricket";
    r.rateUsAppleId = "1000000000";
    r.rateUsApdroidAppUrl = kStorePage;
}

// The one setting the two video classes share. Its default sits in the member initialiser, which
// is why VideoSettings is registered without a sceneValues function.
struct VideoSettings {
    std::string gameId = kVideoGameId;
    void fields(platform::Fields& f) { f.field("gameId", gameId); }
};

platform::Config& config() { return platform::Services::get().config(); }

// Starts from the default game id and applies the config entry named className. The name has to
// match one registered in registerServiceSettings; the two video classes have separate entries, so
// their ids can differ.
VideoSettings videoSettings(const char* className) {
    VideoSettings v;
    config().applyFields(className, v);
    return v;
}

// Works at any moment, even before the services are built: the flags then read false, the url is
// empty and the dependency status is null, which keeps "no manager" apart from a real status
// number.
platform::Json serviceState() {
    platform::Json j = platform::Json::object();
    auto* ads = VarnelManager::Instance ? VarnelManager::Instance->kestrinAds.get() : nullptr;
    j["isBannerLoaded"] = ads && ads->isBannerLoaded;
    j["isMediumRectBannerLoaded"] = ads && ads->isMediumRectBannerLoaded;
    j["_initializedMobileAds"] = ads && ads->_initializedMobileAds;
    j["TovexVideoAdsManager.isReady"] = TovexVideoAdsManager::Instance && TovexVideoAdsManager::Instance->isReady;
    if (auto* loriet = LorietManager::Instance.get())
        j["LorietManager.dependencyStatus"] = static_cast<int>(loriet->dependencyStatus());
    else
        j["LorietManager.dependencyStatus"] = nullptr;
    j["inGamePromotion.url"] = inGamePromotion::Instance ? inGamePromotion::Instance->url : "";
    return j;
}

}  // namespace

void registerServiceSettings(platform::Config& config) {
    DataGame::registerSettings(config);
    config.registerFields<inGamePromotion>("inGamePromotion", sceneValues);
    config.registerFields<KestrinMobileAdsDemoScript>("KestrinMobileAdsDemoScript", sceneValues);
    config.registerFields<NativeRateUsManager>("NativeRateUsManager", sceneValues);
    config.registerFields<VideoSettings>("TovexVideoAdsManager");
    config.registerFields<VideoSettings>("TovexAdsManager");
}

void addServiceState(engine::World& world) {
    auto& services = platform::Services::get();
    // Both lambdas hold the world by reference, so it must outlive the section.
    services.keep(services.port().addStateSection("DataGame", [&world] {
        return platform::Config::read("DataGame", [&world](platform::Fields& f) { DataGame::shared(world).fields(f); });
    }));
    services.keep(services.port().addStateSection("services", serviceState));
}

void buildServiceObjects(engine::World& w) {
    // The shared record is fetched once up front and handed to ThirdPartyManager as a plain
    // pointer; nothing here takes ownership of it.
    DataGame* record = &DataGame::shared(w);

    auto& promotion = w.create("inGamePromotion").addComponent<inGamePromotion>();
    sceneValues(promotion);
    // The config goes on after the scene values; the other way round, sceneValues would overwrite
    // what the user configured.
    config().applyFields("inGamePromotion", promotion);

    auto& varnel = w.create("VarnelManager");
    varnel.addComponent<VarnelManager>();
    auto& kestrin = varnel.addComponent<KestrinMobileAdsDemoScript>();
    sceneValues(kestrin);
    config().applyFields("KestrinMobileAdsDemoScript", kestrin);

    auto& video = w.create("TovexVideoAdsManager").addComponent<TovexVideoAdsManager>();
    video.gameId = videoSettings("TovexVideoAdsManager").gameId;

    w.create("LorietManager").addComponent<LorietManager>();

    w.create("ThirdPartyManager").addComponent<ThirdPartyManager>().dataGame = record;

    auto& rate = w.create("NativeRateUsManager").addComponent<NativeRateUsManager>();
    sceneValues(rate);
    config().applyFields("NativeRateUsManager", rate);

    // Closing: the exit dialogs of the menu on screen go away and the name panel returns.
    auto& popup = w.create("PopupManager").addComponent<PopupManager>();
    // The handler is looked up when the pop-up closes, not captured when the objects are built,
    // because the menu on screen may be a different one by then. With no handler, or one that is
    // not primary, the panels stay as they are.
    popup.closeEvent.push_back([&w] {
        auto* h = w.findObjectOfType<UIHandler>();
        if (!h || !h->isPrimary()) return;
        engine::setActive(h->UIExitWithImagePanel, false);
        engine::setActive(h->UIExitWithOutImagePanel, false);
    });
}

// The button's video component reads the "TovexAdsManager" settings, not those of the controller
// made in buildServiceObjects. The txt_coins reference may be left empty, as it is by default.
TovexAdsManager& attachRewardedVideo(engine::GameObject& button, bool isInapp, engine::Ref<engine::Text> txt_coins) {
    // Scene values first: the component initialises the network with them when it awakes.
    auto& video = button.addComponent<TovexAdsManager>();
    video.gameId = videoSettings("TovexAdsManager").gameId;
    video.isInapp = isInapp;
    video.txt_coins = txt_coins;
    return video;
}

}  // namespace game
