/*
 * Registers the player's name with the service and switches the menu between the name panel and
 * the welcome label. At start SetUp reads the P_REGISTEREDUSER preference to choose which of the
 * two to show, or to send a stored name again. m_RegisterGamer starts RegisterUser, which posts
 * the device id with DataGame::m_userName, waits for the reply, stores the key, id and name, and
 * only then brings up the label. The label's text comes from the stored preference, not from what
 * was typed, so storing has to precede showing.
 */
#include "leaderboards/RegesterUserScreen.hpp"

#include "engine/log.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/utf8.hpp"
#include "engine/world.hpp"
#include "leaderboards/OutsideCalls.hpp"
#include "leaderboards/ServiceCall.hpp"
#include "leaderboards/ServiceEnvelope.hpp"
#include "leaderboards/ShortName.hpp"
#include "platform/device.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"
#include "services/DataGame.hpp"

namespace game {

namespace {
const engine::Vec2 kOnScreen{0.0f, 0.0f};
const engine::Vec2 kOffScreen{10000.0f, 10000.0f};
}  // namespace

RegesterUserScreen::RegesterUserScreen() {
    defineOperation("m_RegisterGamer", [this] { m_RegisterGamer(); });
    defineOperation("EditNameHanlder", [this] { EditNameHanlder(); });
}

void RegesterUserScreen::fields(platform::Fields& f) {
    f.field("filterStr", filterStr);
    f.field("link_register_user", link_register_user);
}

void RegesterUserScreen::registerSettings(platform::Config& config) {
    config.registerFields<RegesterUserScreen>("RegesterUserScreen");
}

void RegesterUserScreen::awake() {
    platform::Services::get().config().applyFields("RegesterUserScreen", *this);
    // A DataGame assigned beforehand is kept. SetUp dereferences the pointer without a test, so it
    // has to be filled before that call.
    if (!dataGame) dataGame = &DataGame::shared(world());
    sceneListener_ = world().addSceneLoadedListener([this](const std::string& scene) { onSceneLoaded(scene); });
    SetUp();
}

void RegesterUserScreen::onDestroy() {
    // The listener's callback holds this component's pointer, so it must not outlive the
    // component. An id of 0 stands for no listener.
    if (sceneListener_) world().removeSceneLoadedListener(sceneListener_);
    sceneListener_ = 0;
}

void RegesterUserScreen::onSceneLoaded(const std::string& scene) {
    // The next visit to the menu after "Later" asks for the name again, unless it was
    // registered meanwhile (through the edit button).
    if (!putOff_ || scene != "MenuScene") return;
    // Cleared before the preference is checked, so one "Later" leads to at most one new request
    // for the name.
    putOff_ = false;
    if (platform::Services::get().prefs().hasKey("P_REGISTEREDUSER")) return;
    ShowEnterNameBg_DJ();
    HideUserName();
}

std::string RegesterUserScreen::FirstCharToUpper(const std::string& input) {
    return platform::Device::titleCase(input);
}

bool RegesterUserScreen::isPanelShown() const { return gameObject().localPosition == kOnScreen; }

// Three cases follow: no preference at all, a non-zero value for a registered player, and a stored
// 0.
void RegesterUserScreen::SetUp() {
    auto& prefs = platform::Services::get().prefs();
    engine::log::info(filterStr + ": set-up, b_editName " + (dataGame->b_editName ? "true" : "false"));
    if (!prefs.hasKey("P_REGISTEREDUSER")) {
        // First start: ask for a name. Reachability is tested only when it is confirmed.
        ShowEnterNameBg_DJ();
        HideUserName();
        return;
    }
    if (prefs.getInt("P_REGISTEREDUSER") != 0) {
        ShowUserName();
        HideEnterNameBg_DJ();
        return;
    }
    // A stored 0 (never written by this game): register the stored name again.
    std::string stored = prefs.getString("m_pname");
    // A stored name shorter than 3 is not sent again; the player is asked for a new one, or told
    // to connect when offline.
    if (engine::utf8::length(stored) >= 3) {
        // RegisterUser sends m_userName, so the stored name has to be placed there before
        // m_RegisterGamer is called.
        dataGame->m_userName = stored;
        HideEnterNameBg_DJ();
        if (deviceOnline())
            m_RegisterGamer();
        else
            showOfflinePopup(kRegisterOffline);
    } else if (deviceOnline()) {
        ShowEnterNameBg_DJ();
        HideUserName();
    } else {
        showOfflinePopup(kRegisterOffline);
    }
}

void RegesterUserScreen::m_RegisterGamer() {
    if (deviceOnline())
        startRoutine(RegisterUser());
    else
        showOfflinePopup(kRegisterOffline);
}

void RegesterUserScreen::EditNameHanlder() {
    if (deviceOnline()) {
        ShowEnterNameBg_DJ();
        HideUserName();
    } else {
        showOfflinePopup(kEditOffline);
    }
}

// The panel is moved directly instead of through HideEnterNameBg_DJ, which would also switch on
// the welcome label.
void RegesterUserScreen::RegisterLater() {
    engine::log::info(filterStr + ": registration put off");
    gameObject().localPosition = kOffScreen;
    engine::setActive(EditButn, true);
    // Read by onSceneLoaded, which opens the panel again when MenuScene is next loaded.
    putOff_ = true;
}

// Each early exit only writes to the log and leaves the preferences and the panel as they were, so
// the player can simply confirm again.
engine::Routine RegesterUserScreen::RegisterUser() {
    m_uID = platform::Services::get().device().uniqueId();
    // The name is copied into the body before the wait, so a change to m_userName while the
    // request is under way does not alter what is sent.
    std::string body = requestBody({{"uid", m_uID}, {"pName", dataGame->m_userName}});
    // The uid lets whoever knows it take the account over: the log gets only its start.
    std::string logged =
        platform::JsonWriter().add("uid", maskedId(m_uID)).add("pName", platform::toAscii(dataGame->m_userName)).str();
    platform::HttpReply http = co_await postToService(filterStr, link_register_user, std::move(body), logged);

    // This reply carries the signing key, so logging it whole would write the key out.
    ServiceReply reply = readServiceReply(filterStr, http, ReplyLog::maskSigningKey);
    if (reply.failed) co_return;
    // A body that is not a JSON object also ends here, since it reads like a reply whose result is
    // false. Below this point the service has accepted the registration.
    if (!resultIsTrue(reply.json)) {
        engine::log::warning(filterStr +
                             ": registration refused: " + engine::log::outside(reply.json["message"].text()));
        co_return;
    }
    platform::JsonReader data = reply.json["data"];
    // An accepted reply without a key or a player id cannot sign or attribute anything:
    // storing it would leave the player registered for good with every submission
    // refused, so it counts as a failed registration. A missing name stores empty text.
    if (data["key"].text().empty() || data["dId"].text().empty()) {
        engine::log::warning(filterStr + ": registration reply accepted without a key or a player id; nothing stored");
        co_return;
    }
    auto& prefs = platform::Services::get().prefs();
    prefs.setSecret("m_key", platform::Secret(data["key"].text()));
    prefs.setString("m_did", data["dId"].text());
    prefs.setString("m_pname", data["name"].text());
    // SetUp takes a non-zero value as registered and skips the name panel, so the flag is set
    // after the key and id have been checked and stored.
    prefs.setInt("P_REGISTEREDUSER", 1);
    prefs.save();
    engine::log::info(filterStr + ": registered as player " + engine::log::outside(data["dId"].text(), 64));
    HideEnterNameBg_DJ();
    // Comes after HideEnterNameBg_DJ, which switches the label on without touching its text; this
    // call writes in the name just stored.
    ShowUserName();
}

void RegesterUserScreen::ShowEnterNameBg_DJ() {
    gameObject().localPosition = kOnScreen;
    engine::setActive(EditButn, false);
    engine::setActive(WelcomeText, false);
}

void RegesterUserScreen::HideEnterNameBg_DJ() {
    gameObject().localPosition = kOffScreen;
    engine::setActive(EditButn, true);
    engine::setActive(WelcomeText, true);
}

// Outside MenuScene nothing is shown or reported. The name is capitalised and then shortened to
// maxNameLength for display, while the preference keeps the full text.
void RegesterUserScreen::ShowUserName() {
    if (world().activeScene() != "MenuScene") return;
    std::string name =
        shortName(FirstCharToUpper(platform::Services::get().prefs().getString("m_pname")), dataGame->maxNameLength);
    engine::setActive(EditButn, true);
    if (auto* w = WelcomeText.get()) {
        if (auto* label = w->getComponentInChildren<engine::Text>(true)) label->text = name;
        w->setActive(true);
    }
    reportDisplayedName(name);
}

// The text is cleared as well as hidden, because HideEnterNameBg_DJ can switch the label on again
// without writing a name, and an old one would reappear.
void RegesterUserScreen::HideUserName() {
    engine::setActive(EditButn, false);
    if (auto* w = WelcomeText.get()) {
        if (auto* label = w->getComponentInChildren<engine::Text>(true)) label->text.clear();
        w->setActive(false);
    }
}

void RegesterUserScreen::showOfflinePopup(const char* message) { showOfflineAlert(kOfflineTitle, message); }

}  // namespace game
