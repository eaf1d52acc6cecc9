/*
 * Builds the complete main menu: the two controllers, the persistent services, the game state, the
 * catalogue loader, and then the canvases with every screen on them. All screens exist from the
 * start, and moving through the menu means hiding one and showing another in a button callback.
 * Those callbacks hold engine::Ref values and test them before calling a controller, as a
 * controller can be gone by the time of a click. BuildScreens records the panels in one
 * MenuPanels, from which both controllers and the schedule get their references. A state section
 * reports the result to the automation port.
 */
#include "scenes/menu_scene.hpp"

#include <string>

#include "engine/audio/audio.hpp"
#include "engine/resources/resources_dir.hpp"
#include "engine/ui/widgets.hpp"
#include "match/LoadXml.hpp"
#include "match/Singleton.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/PageScroll.hpp"
#include "menus/TopMatchNew.hpp"
#include "menus/UIHandler.hpp"
#include "menus/UserInput.hpp"
#include "platform/automation.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"
#include "scenes/canvas/buttons.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/palette.hpp"
#include "scenes/canvas/panels.hpp"
#include "scenes/leaderboard_screens.hpp"
#include "scenes/menu_art.hpp"
#include "scenes/menu_schedule.hpp"
#include "scenes/menu_side_panels.hpp"
#include "scenes/menu_team_screens.hpp"
#include "scenes/service_objects.hpp"
#include "scenes/sounds.hpp"
#include "services/DataGame.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::Vec2;

// The 50 lies between the 0 of the menu canvas and the 100 of the loading canvas, which puts the
// name panel over the menu and under the loading overlay.
engine::GameObject& makeGameStateObject(engine::World& w) {
    auto& root = makeCanvas(w, "Singleton", 50);
    root.addComponent<Singleton>();
    auto& panel = w.create("UserNamePanel", &root);
    panel.tag = "UserNamePanel";
    panel.size = {1280, 720};
    // The registration panel with its name box, the welcome label and the edit button.
    buildRegistrationPanel(w, panel);
    return root;
}

namespace {

// Creates the panels first, then fills them and wires their buttons, since a callback needs
// references to the screens it switches between. Only the intro is created visible; the other
// screens wait for a button.
void BuildScreens(engine::World& w, GameObject& canvas, UIHandler& h, UserInput& primary) {
    MenuPanels m{};
    m.mainMenu = &addImage(w, "panel_mainMenu", canvas, {0, 0}, {1280, 720}, Color::white());
    imageOf(*m.mainMenu).sprite = backdrop();
    GameObject& main = *m.mainMenu;
    m.intro = &addScreen(w, "screen_intro", main, nullptr, true);
    m.modes = &addScreen(w, "screen_modeSelection", main, "SELECT MODE", false);
    m.ipl = &addScreen(w, "screen_IPL_TeamSelection", main, nullptr, false);
    m.wc = &addScreen(w, "screen_WC_TeamSelection", main, nullptr, false);
    m.wicket = &addScreen(w, "screen_wicketSelection", main, "HOW MANY WICKETS?", false);
    m.list = &addScreen(w, "panel_mode2", main, "TOP MATCHES", false);
    // Coins and the detail panel sit above the main panel: the next-match jump hides the
    // main panel and shows the detail on its own.
    m.coinPanel = &addCoinPanel(w, canvas, h);
    m.detail = &addImage(w, "panel_matchDetail", canvas, {0, 0}, {1280, 720}, Color::white());
    imageOf(*m.detail).sprite = backdrop();
    // The card is only a backing for the details, so it is kept from catching clicks.
    noRaycast(dressImage(addImage(w, "card", *m.detail, {0, 0}, {820, 560}, kPanel)));
    m.detail->setActive(false);

    // The callbacks below outlive this function, so they copy these references and never capture
    // the local variables by address.
    engine::Ref<UIHandler> hr(&h);
    engine::Ref<GameObject> intro(m.intro), modes(m.modes), ipl(m.ipl), wc(m.wc), wicket(m.wicket), list(m.list);

    // Intro: title and the play button that opens the modes.
    addLabel(w, "title", *m.intro, {0, 150}, {1100, 130}, "SIX HITTER CRICKET", 86, kGold).bold = true;
    addLabel(w, "tagline", *m.intro, {0, 60}, {900, 50}, "Time your shots. Chase the target.", 32, Color::white());
    // The intro is hidden here, and showing the mode screen is left to the handler's
    // OpenModeSelection, which the Back buttons of both team screens call too.
    auto& play = addButton(w, "OpenModeSelection", *m.intro, {0, -110}, {360, 120}, "PLAY", kPlay, [hr, intro] {
        engine::setActive(intro, false);
        if (auto* x = hr.get()) x->OpenModeSelection();
    });
    play.getComponentInChildren<engine::Text>(true)->fontSize = 56;

    // Modes: the four mode buttons, each leading to its next screen.
    struct Mode {
        const char* name;
        const char* caption;
        const char* sub;
        Vec2 pos;
        Color color;
    };
    const Mode modeButtons[] = {
        {"obj_mode1", "LEAGUE CHALLENGE", "Pick a league side", {-250, 70}, Color::rgb(30, 110, 200)},
        {"obj_mode2", "WORLD CUP", "Pick a nation", {250, 70}, Color::rgb(200, 110, 20)},
        {"obj_mode3", "PRACTICE", "No target, no end", {-250, -110}, Color::rgb(40, 150, 80)},
        {"obj_mode4", "TOP MATCHES", "Win the chases in turn", {250, -110}, Color::rgb(150, 40, 120)}};
    // Entries match modeButtons by index: 0 league, 1 world cup, 2 practice, 3 top matches. The
    // handler fields and the click callbacks below rely on that order.
    GameObject* modeObjects[4];
    for (int i = 0; i < 4; ++i) {
        auto& b = addButton(w, modeButtons[i].name, *m.modes, modeButtons[i].pos, {440, 150}, modeButtons[i].caption,
                            modeButtons[i].color);
        // The caption is looked up before the second label is added, so the search for a Text can
        // only meet the caption. It then moves up to leave room for the line below it.
        b.getComponentInChildren<engine::Text>(true)->fontSize = 38;
        b.getComponentInChildren<engine::Text>(true)->gameObject().localPosition = {0, 18};
        addLabel(w, "sub", b, {0, -40}, {420, 36}, modeButtons[i].sub, 24, Color::white());
        modeObjects[i] = &b;
    }
    h.obj_mode1 = modeObjects[0];
    h.obj_mode2 = modeObjects[1];
    h.obj_mode3 = modeObjects[2];
    h.obj_mode4 = modeObjects[3];
    // The markers are cleared before Team1 is marked; the other way round, the clearing would wipe
    // the new mark as well. The handler's OpenMode1 runs ahead of both.
    onClick(*modeObjects[0], [hr, modes, ipl] {
        UIHandler* x = hr.get();
        if (!x) return;
        x->OpenMode1();
        // The screen shows the mode's default side (team 1) marked.
        x->DeactivateAllIPL();
        // Both the screen and the marker are checked, so a layout without that child shows no mark
        // and still opens.
        if (GameObject* s = ipl.get())
            if (auto* marker = s->find("Team1/selected")) marker->setActive(true);
        engine::setActive(modes, false);
        engine::setActive(ipl, true);
        x->DeactivateTeamSelection();
    });
    // Works like the league button, but marks team 12, the first world-cup side, whose marker sits
    // deeper in the hierarchy.
    onClick(*modeObjects[1], [hr, modes, wc] {
        UIHandler* x = hr.get();
        if (!x) return;
        x->OpenMode2();
        x->DeactivateAllWC();
        if (GameObject* s = wc.get())
            if (auto* marker = s->find("Panel/panel/WCTeam12/selected")) marker->setActive(true);
        engine::setActive(modes, false);
        engine::setActive(wc, true);
    });
    // Practice has no team or wicket screen, so this button hides nothing itself and leaves the
    // whole step to OpenMode3.
    onClick(*modeObjects[2], [hr] {
        if (auto* x = hr.get()) x->OpenMode3();
    });
    // Goes straight to the list without telling the handler; the match is chosen there.
    onClick(*modeObjects[3], [modes, list] {
        engine::setActive(modes, false);
        engine::setActive(list, true);
    });
    addButton(w, "btn_modes_back", *m.modes, {-520, -290}, {200, 64}, "Back", kBack, [modes, intro] {
        engine::setActive(modes, false);
        engine::setActive(intro, true);
    });

    // League sides.
    buildIplScreen(w, *m.ipl);
    addLabel(w, "title", *m.ipl, {0, 260}, {900, 70}, "CHOOSE YOUR LEAGUE SIDE", 48, kGold).bold = true;
    addButton(w, "btn_ipl_back", *m.ipl, {-520, -290}, {200, 64}, "Back", kBack, [hr, ipl] {
        engine::setActive(ipl, false);
        if (auto* x = hr.get()) x->OpenModeSelection();
    });
    // Next carries no team along. It only changes screens, and the wicket screen is shared with
    // the world cup.
    addButton(w, "btn_ipl_next", *m.ipl, {520, -290}, {200, 64}, "Next", kPlay, [ipl, wicket] {
        engine::setActive(ipl, false);
        engine::setActive(wicket, true);
    });

    // World-cup sides.
    buildWorldCupScreen(w, *m.wc);
    addLabel(w, "title", *m.wc, {0, 245}, {900, 60}, "CHOOSE YOUR NATION", 44, kGold).bold = true;
    addButton(w, "btn_wc_back", *m.wc, {-520, -300}, {200, 60}, "Back", kBack, [hr, wc] {
        engine::setActive(wc, false);
        if (auto* x = hr.get()) x->OpenModeSelection();
    });
    addButton(w, "btn_wc_next", *m.wc, {520, -300}, {200, 60}, "Next", kPlay, [wc, wicket] {
        engine::setActive(wc, false);
        engine::setActive(wicket, true);
    });

    // Wicket budget.
    const std::pair<const char*, int> budgets[] = {{"OpenWicket1", 1}, {"OpenWicket3", 3}, {"OpenWicket5", 5}};
    // Places the three buttons at x = -330, 0 and 330.
    for (int i = 0; i < 3; ++i) {
        auto [name, wickets] = budgets[i];
        auto& b = addButton(w, name, *m.wicket, {-330.0f + 330.0f * static_cast<float>(i), 0}, {280, 200},
                            std::to_string(wickets), Color::rgb(200, 60, 50));
        b.getComponentInChildren<engine::Text>(true)->fontSize = 96;
        b.getComponentInChildren<engine::Text>(true)->gameObject().localPosition = {0, 20};
        addLabel(w, "sub", b, {0, -65}, {260, 40}, wickets == 1 ? "WICKET" : "WICKETS", 28, Color::white());
        // The number selects the handler method: 1 and 3 have their own branches and anything else
        // gets OpenWicket5, so a further budget in the table would need a branch here too.
        auto op = wickets == 1   ? &UIHandler::OpenWicket1
                  : wickets == 3 ? &UIHandler::OpenWicket3
                                 : &UIHandler::OpenWicket5;
        // The call is skipped when the handler no longer exists.
        onClick(b, engine::callIfAlive(hr, op));
    }
    // Both team screens lead to this one, so Back has to ask the game state which of them the
    // player came from.
    addButton(w, "btn_wicket_back", *m.wicket, {-520, -290}, {200, 64}, "Back", kBack, [wicket, ipl, wc] {
        engine::setActive(wicket, false);
        bool worldCup = Singleton::instance->isCWC;
        engine::setActive(worldCup ? wc : ipl, true);
    });

    // From here on the handler can switch these screens itself, as OpenModeSelection does for the
    // callbacks above.
    h.screen_modeSelection = m.modes;
    h.screen_IPL_TeamSelection = m.ipl;
    h.screen_WC_TeamSelection = m.wc;

    primary.panel_matchDetail = m.detail;
    primary.panel_mode2 = m.list;
    primary.panel_mainMenu = m.mainMenu;
    primary.coinPanel = m.coinPanel;
    primary.TeamLogos = art::teamLogos();
    // Comes after the panels and the references of both controllers are set, since all three are
    // passed in.
    buildSchedule(w, m, h, primary);

    // The top bar over every screen, and the promotion picture at the bottom centre, clear
    // of every screen's back and next buttons.
    buildTopBar(w, main, h);
    auto& promo =
        addImage(w, "InGamePromotionImage", main, {0, -290}, {256, 128}, Color::white());  // the feed's 2:1 pictures
    promo.addComponent<engine::Button>().onClick.push_back([hr] {
        if (auto* x = hr.get()) x->InGameClickHandler();
    });
    // Starts hidden, and the handler gets the reference to it below.
    promo.setActive(false);
    h.InGamePromotionImage = promo;
}

}  // namespace

void buildMainMenuScene(engine::World& w) {
    // The primary controller comes first: lookups by type find it before the team
    // buttons' controllers, and it starts first.
    auto& controller = w.create("UIHandler");
    // Handler, primary input and music source share one object, so they live and go together.
    auto& h = controller.addComponent<UIHandler>();
    auto& primary = controller.addComponent<UserInput>();
    auto& music = controller.addComponent<engine::AudioSource>();
    music.clip = art::menuMusic();
    music.loop = true;
    music.playOnAwake = true;
    h.aud = &music;
    h.dataGame = &DataGame::shared(w);
    h.soundOn = art::soundOnIcon();
    h.soundOff = art::soundOffIcon();
    h.moreGamesAdndroid = "https://play.google.com/store/apps/developer?id=Six+Hitter+Games";
    h.androidPackageName = "com.sixhitter.cricket";
    h.shareLinkAndroid = "https://play.google.com/store/apps/details?id=";
    // Has to follow the assignments above: they are the defaults, and a configured value replaces
    // them.
    platform::Services::get().config().applyFields("UIHandler", h);

    // The persistent services (copies from later loads remove themselves), before the
    // game state and the registration panel: analytics is there when they report.
    buildServiceObjects(w);

    makeGameStateObject(w);

    auto& loader = w.create("LoadXml").addComponent<LoadXml>();
    // The default catalogue path, set first so that the configuration on the next line can
    // override it.
    loader.directorsXML = engine::resourcePath("catalogue.xml").string();
    platform::Services::get().config().apply("LoadXml", [&loader](platform::Fields& f) { LoadXml::fields(f, loader); });

    auto& canvas = makeCanvas(w, "MenuCanvas", 0);
    auto& loadingCanvas = makeCanvas(w, "LoadingCanvas", 100);
    // Black at 70 percent opacity over the whole 1280 by 720 area, so the menu stays dimly visible
    // behind the text. It starts hidden, and both controllers point to the same overlay.
    auto& loading = addImage(w, "loadingText", loadingCanvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.7f});
    addLabel(w, "Text", loading, {0, 0}, {600, 80}, "Loading...", 48, Color::white()).bold = true;
    loading.setActive(false);
    h.loadingText = loading;
    primary.loadingText = loading;

    // The order of these three calls is also the stacking order: settings and exit dialogs join
    // the canvas after the screens and so lie above them.
    BuildScreens(w, canvas, h, primary);
    buildSettings(w, canvas, h);
    buildExitDialogs(w, canvas, h);

    buildLeaderboards(w);
}

void registerMenuSettings(platform::Config& config) { UIHandler::registerSettings(config); }

// The callback keeps a reference to the world, which must therefore outlive the section. It looks
// the handler up on each read, because a scene load replaces it, and answers null when there is
// none.
void addMenuState(engine::World& w) {
    platform::Services::get().keep(platform::Services::get().port().addStateSection("UIHandler", [&w] {
        platform::Json j = platform::Json::object();
        // The primary controller in the menu, the game's button controller in a match.
        auto* h = w.findObjectOfType<UIHandler>();
        if (!h) return platform::Json(nullptr);
        j["isLeadboardAnimationPlayed"] = h->isLeadboardAnimationPlayed;
        j["shareLinkAndroid"] = h->shareLinkAndroid;
        j["audio_paused"] = w.audioPaused();
        platform::Json scales = platform::Json::object();
        // Keyed by object name; a button that does not exist is left out, so a scene without mode
        // buttons gives an empty object.
        for (auto* m : {&h->obj_mode1, &h->obj_mode2, &h->obj_mode3, &h->obj_mode4})
            if (GameObject* b = m->get()) scales[b->name()] = b->localScale.x;
        j["mode_button_scales"] = scales;
        // The icon is the Image on the button's first child. Without a button, child or Image the
        // key is missing altogether, so a reader must not expect it in every scene.
        if (GameObject* b = h->soundBtn.get())
            if (auto* icon = b->child(0) ? b->child(0)->getComponent<engine::Image>() : nullptr)
                j["sound_icon"] = icon->sprite ? icon->sprite->name : "";
        // Left out in the same way when there is no such button.
        if (GameObject* b = h->btn_more_coins.get())
            if (auto* button = b->getComponent<engine::Button>())
                j["btn_more_coins_interactable"] = button->interactable;
        if (auto* list = w.findObjectOfType<TopMatchNew>()) {
            platform::Json pages = platform::Json::array();
            // Gives one number per page. Destroyed entries can still be among the children, so
            // they are skipped: four children with one destroyed count as 3.
            for (auto* page : list->Pages()) {
                int n = 0;
                for (auto* e : page->children())
                    if (!e->isDestroyed()) ++n;
                pages.push_back(n);
            }
            j["TopMatchNew_pages"] = pages;
            if (auto* pager = list->gameObject().getComponent<PageScroll>()) {
                // An arrow that is missing or has no Button is reported as not pressable, the same
                // as one that is switched off.
                auto pressable = [](const engine::Ref<GameObject>& arrow) {
                    auto* b = arrow ? arrow->getComponent<engine::Button>() : nullptr;
                    return b && b->interactable;
                };
                j["TopMatchNew_arrows"] = {{"prev", pressable(pager->prevButton)},
                                           {"next", pressable(pager->nextButton)}};
            }
        }
        return j;
    }));
}

}  // namespace game
