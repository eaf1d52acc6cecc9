#include "scenes/menu_scene.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/log.hpp"
#include "engine/ui/widgets.hpp"
#include "match/GameData.hpp"
#include "match/LoadXml.hpp"
#include "match/Singleton.hpp"
#include "menus/GridLayout.hpp"
#include "menus/InputBox.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/PageScroll.hpp"
#include "menus/ShowWorldCupTeams.hpp"
#include "menus/TopMatchNew.hpp"
#include "menus/TopMatches.hpp"
#include "menus/UIHandler.hpp"
#include "menus/UserInput.hpp"
#include "platform/automation.hpp"
#include "platform/fields.hpp"
#include "scenes/leaderboard_screens.hpp"
#include "scenes/menu_art.hpp"
#include "scenes/service_objects.hpp"
#include "scenes/sounds.hpp"
#include "scenes/teams.hpp"
#include "scenes/ui_parts.hpp"
#include "services/DataGame.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::Vec2;

const Color kBackground = Color::rgb(14, 70, 44);
const Color kPanel = Color::rgb(16, 30, 66, 240);
const Color kButton = Color::rgb(30, 110, 200);
const Color kGold = Color::rgb(250, 200, 40);
const Color kBack = Color::rgb(90, 95, 120);
const Color kPlay = Color::rgb(40, 170, 80);

// A screen: a full-canvas backdrop that takes the clicks meant for the screens below it.
GameObject& screen(engine::World& w, const char* name, GameObject& parent, const char* title, bool active) {
    auto& o = ui::image(w, name, parent, {0, 0}, {1280, 720}, kBackground);
    ui::image(w, "stripe", o, {0, -80}, {1280, 260}, Color::rgb(20, 90, 56)).getComponent<engine::Image>()->raycastTarget = false;
    if (title) ui::label(w, "title", o, {0, 230}, {900, 80}, title, 56, kGold).bold = true;
    o.setActive(active);
    return o;
}

engine::Image& imageOf(GameObject& o) { return *o.getComponent<engine::Image>(); }

void noRaycast(GameObject& o) { imageOf(o).raycastTarget = false; }

// An icon button: the picture is the image on child 0, as the sound buttons need.
GameObject& iconButton(engine::World& w, const char* name, GameObject& parent, Vec2 pos, float size,
                       engine::SpriteRef icon) {
    auto& o = ui::image(w, name, parent, pos, {size, size}, Color{1, 1, 1, 0.01f}, ShapeKind::Circle);
    o.addComponent<engine::Button>();
    auto& picture = ui::image(w, "icon", o, {0, 0}, {size, size}, Color::white(), ShapeKind::Circle);
    imageOf(picture).sprite = std::move(icon);
    noRaycast(picture);
    return o;
}

void onClick(GameObject& o, std::function<void()> fn) { o.getComponent<engine::Button>()->onClick.push_back(std::move(fn)); }

// A hidden label holding a value that a button reads back.
engine::Text& hiddenLabel(engine::World& w, const char* name, GameObject& parent, std::string value) {
    auto& t = ui::label(w, name, parent, {0, 0}, {10, 10}, std::move(value), 10);
    t.gameObject().setActive(false);
    return t;
}

}  // namespace

engine::GameObject& BuildGameStateObject(engine::World& w) {
    auto& root = ui::canvas(w, "Singleton", 50);
    root.addComponent<Singleton>();
    auto& panel = w.create("UserNamePanel", &root);
    panel.tag = "UserNamePanel";
    panel.size = {1280, 720};
    // The registration panel with its name box, the welcome label and the edit button.
    scenes::buildRegistrationPanel(w, panel);
    return root;
}

namespace {

// ---------------------------------------------------------------- menu screens

struct Menu {
    GameObject* mainMenu;
    GameObject* intro;
    GameObject* modes;
    GameObject* ipl;
    GameObject* wc;
    GameObject* wicket;
    GameObject* list;
    GameObject* detail;
    GameObject* coinPanel;
};

GameObject& teamBadge(engine::World& w, GameObject& button, int team, Vec2 logoPos, float logoSize) {
    auto& logo = ui::image(w, "logo", button, logoPos, {logoSize, logoSize}, Color::white(), ShapeKind::Circle);
    imageOf(logo).sprite = teamLogo(team);
    noRaycast(logo);
    return logo;
}

GameObject& selectedMarker(engine::World& w, GameObject& button, Vec2 size) {
    auto& marker = ui::image(w, "selected", button, {0, 0}, size, Color{0, 0, 0, 0});
    noRaycast(marker);
    for (auto [pos, sz] : {std::pair{Vec2{0, size.y / 2 - 4}, Vec2{size.x, 8}}, std::pair{Vec2{0, -size.y / 2 + 4}, Vec2{size.x, 8}},
                           std::pair{Vec2{-size.x / 2 + 4, 0}, Vec2{8, size.y}}, std::pair{Vec2{size.x / 2 - 4, 0}, Vec2{8, size.y}}})
        noRaycast(ui::image(w, "frame", marker, pos, sz, kGold));
    auto& tick = ui::image(w, "tick", marker, {size.x / 2 - 18, size.y / 2 - 18}, {34, 34}, kGold, ShapeKind::Circle);
    noRaycast(tick);
    ui::label(w, "Text", tick, {0, 0}, {34, 34}, "OK", 14, Color::black()).bold = true;
    marker.setActive(false);
    return marker;
}

void BuildIplScreen(engine::World& w, GameObject& s) {
    // The first eight children are the team buttons "Team1" to "Team8" (league teams 1-8).
    for (int i = 0; i < 8; ++i) {
        int team = i + 1;
        Vec2 pos{-420.0f + 280.0f * static_cast<float>(i % 4), 90.0f - 190.0f * static_cast<float>(i / 4)};
        auto& b = ui::image(w, "Team" + std::to_string(team), s, pos, {250, 170}, kPanel);
        b.addComponent<engine::Button>();
        hiddenLabel(w, "id", b, std::to_string(team));
        teamBadge(w, b, team, {0, 18}, 100);
        ui::label(w, "name", b, {0, -60}, {240, 36}, teams()[static_cast<std::size_t>(i)].name, 26).bold = true;
        selectedMarker(w, b, {250, 170}).setActive(team == 1);
        auto& handler = b.addComponent<UIHandler>();
        handler.screen_IPL_TeamSelection = s;
        onClick(b, [ref = engine::Ref<UIHandler>(&handler)] {
            if (auto* h = ref.get()) h->SelectTeam();
        });
    }
}

engine::Template WorldCupButton(GameObject& screenObject) {
    engine::Ref<GameObject> screenRef(&screenObject);
    return [screenRef](engine::World& w) -> GameObject& {
        // The button's own image is the team's logo (set by the grid).
        auto& b = w.create("WCTeam");
        b.size = {118, 118};
        auto& logo = b.addComponent<engine::Image>();
        logo.shape = ShapeKind::Circle;
        b.addComponent<engine::Button>();
        // Child 0: the id; child 1: the marker.
        hiddenLabel(w, "id", b, "");
        selectedMarker(w, b, {140, 136});
        auto& handler = b.addComponent<UIHandler>();
        handler.screen_WC_TeamSelection = screenRef;
        onClick(b, [ref = engine::Ref<UIHandler>(&handler)] {
            if (auto* h = ref.get()) h->SelectWCupTeam();
        });
        return b;
    };
}

void BuildWorldCupScreen(engine::World& w, GameObject& s) {
    auto& holder = w.create("Panel", &s);
    holder.size = {1200, 420};
    holder.localPosition = {0, -20};
    auto& grid = w.create("panel", &holder);
    grid.size = {1200, 420};
    auto& layout = grid.addComponent<GridLayout>();
    layout.columns = 6;
    layout.cellSize = {140, 136};
    layout.spacing = {40, 10};
    auto& teamsGrid = grid.addComponent<ShowWorldCupTeams>();
    teamsGrid.teamButton = WorldCupButton(s);
    for (int n = ShowWorldCupTeams::kFirstTeam; n < ShowWorldCupTeams::kFirstTeam + ShowWorldCupTeams::kTeams; ++n)
        teamsGrid.team_logos.push_back(teamLogo(n));
}

engine::Template EntryTemplate(const Menu& m, UserInput& primary) {
    engine::Ref<GameObject> detail(m.detail), list(m.list), main(m.mainMenu), coins(m.coinPanel);
    engine::Ref<GameObject> loading = primary.loadingText;
    return [detail, list, main, coins, loading](engine::World& w) -> GameObject& {
        auto& e = w.create("TopMatchEntry");
        e.size = {270, 170};
        e.addComponent<engine::Image>().color = kPanel;
        e.addComponent<engine::Button>();
        ui::label(w, "Text", e, {0, 58}, {260, 34}, "", 22, Color::white()).bold = true;
        auto& t1 = ui::image(w, "T1", e, {-70, -6}, {80, 80}, Color::white(), ShapeKind::Circle);
        noRaycast(t1);
        ui::label(w, "vs", e, {0, -6}, {60, 40}, "VS", 26, kGold).bold = true;
        auto& t2 = ui::image(w, "T2", e, {70, -6}, {80, 80}, Color::white(), ShapeKind::Circle);
        noRaycast(t2);
        auto& lock = ui::image(w, "lock", e, {0, 0}, {270, 170}, Color{0, 0, 0, 0.6f});
        auto& padlock = ui::image(w, "icon", lock, {0, 8}, {80, 80}, Color::white());
        imageOf(padlock).sprite = menu_art::lockIcon();
        noRaycast(padlock);
        ui::label(w, "caption", lock, {0, -58}, {260, 30}, "LOCKED", 22, Color::white()).bold = true;
        hiddenLabel(w, "LockState", e, "0");
        hiddenLabel(w, "MatchId", e, "0");
        auto& input = e.addComponent<UserInput>();
        input.panel_matchDetail = detail;
        input.panel_mode2 = list;
        input.panel_mainMenu = main;
        input.coinPanel = coins;
        input.loadingText = loading;
        input.TeamLogos = menu_art::teamLogos();
        onClick(e, [ref = engine::Ref<UserInput>(&input)] {
            if (auto* u = ref.get()) u->OpenMatch();
        });
        return e;
    };
}

engine::GameObject& PageTemplate(engine::World& w) {
    auto& page = w.create("Page");
    page.size = {1160, 370};
    auto& layout = page.addComponent<GridLayout>();
    layout.columns = 4;
    layout.cellSize = {270, 170};
    layout.spacing = {20, 24};
    return page;
}

void BuildSchedule(engine::World& w, Menu& m, UIHandler& h, UserInput& primary) {
    GameObject& list = *m.list;
    auto& content = w.create("TopMatchNew", &list);
    content.size = {1160, 370};
    content.localPosition = {0, 10};
    auto& paged = content.addComponent<TopMatchNew>();
    auto& pager = content.addComponent<PageScroll>();  // after the list, so it sees the new pages
    paged.entryTemplate = EntryTemplate(m, primary);
    paged.pageTemplate = PageTemplate;
    paged.panel_matchDetail = m.detail;
    paged.panel_mode2 = list;
    paged.TeamLogos = menu_art::teamLogos();
    paged.MatchFlags = menu_art::matchFlags();
    engine::Ref<PageScroll> pagerRef(&pager);
    ui::button(w, "btn_page_prev", list, {-560, 10}, {70, 120}, "<", kButton, [pagerRef] {
        if (auto* p = pagerRef.get()) p->PreviousPage();
    });
    ui::button(w, "btn_page_next", list, {560, 10}, {70, 120}, ">", kButton, [pagerRef] {
        if (auto* p = pagerRef.get()) p->NextPage();
    });
    pager.pageLabel = &ui::label(w, "txt_page", list, {0, -210}, {200, 36}, "", 26, Color::white());
    engine::Ref<UIHandler> hr(&h);
    engine::Ref<GameObject> listRef(&list), modesRef(m.modes);
    ui::button(w, "btn_topmatch_back", list, {-520, -290}, {200, 64}, "Back", kBack, [hr, listRef, modesRef] {
        menu::setActive(listRef, false);
        if (auto* h2 = hr.get()) h2->OpenModeSelection();
    });

    // The detail panel sits outside the main panel: the next-match jump hides the main panel.
    GameObject& d = *m.detail;
    auto& head = ui::image(w, "Head", d, {0, 200}, {760, 90}, Color::rgb(30, 80, 170));
    ui::label(w, "txt_teams", head, {0, 0}, {740, 80}, "", 44, Color::white()).bold = true;
    ui::label(w, "txt_stadium", d, {0, 120}, {740, 44}, "", 30, kGold);
    noRaycast(ui::image(w, "img_team1", d, {-220, 20}, {130, 130}, Color::white(), ShapeKind::Circle));
    ui::label(w, "vs", d, {0, 20}, {100, 60}, "VS", 44, kGold).bold = true;
    noRaycast(ui::image(w, "img_team2", d, {220, 20}, {130, 130}, Color::white(), ShapeKind::Circle));
    ui::label(w, "txt_details", d, {0, -90}, {740, 80}, "", 26, Color::white());
    hiddenLabel(w, "matchId", d, "0");
    auto& play = ui::button(w, "PlayMatch", d, {150, -200}, {260, 80}, "PLAY", kPlay);
    auto& playInput = play.addComponent<UserInput>();
    playInput.panel_matchDetail = m.detail;
    playInput.panel_mode2 = m.list;
    playInput.panel_mainMenu = m.mainMenu;
    playInput.coinPanel = m.coinPanel;
    playInput.loadingText = primary.loadingText;
    playInput.TeamLogos = menu_art::teamLogos();
    onClick(play, [ref = engine::Ref<UserInput>(&playInput)] {
        if (auto* u = ref.get()) u->PlayMatch();
    });
    ui::button(w, "btn_detail_back", d, {-150, -200}, {260, 80}, "Back", kBack,
               [ref = engine::Ref<UserInput>(&primary)] {
                   if (auto* u = ref.get()) u->OpenSchedule();
               });
}

// The settings panel slides in from the right on the animator's "In" parameter.
engine::Animator& SettingsSlide(GameObject& panel) {
    auto clip = [](const char* name, float from, float to, float length) {
        auto c = std::make_shared<engine::AnimationClip>();
        c->name = name;
        c->length = length;
        c->tracks.push_back({"", engine::AnimProperty::PositionX, {{0, from}, {length, to}}});
        return std::shared_ptr<const engine::AnimationClip>(c);
    };
    constexpr float kOut = 1000, kIn = 0;
    auto& a = panel.addComponent<engine::Animator>();
    a.states["Hidden"] = clip("Hidden", kOut, kOut, 0.01f);
    a.states["In"] = clip("In", kOut, kIn, 0.3f);
    a.states["Out"] = clip("Out", kIn, kOut, 0.3f);
    a.defaultState = "Hidden";
    a.defaultParameters["In"] = false;
    a.transitions.push_back({"Hidden", "In", {{"In", true}}, false});
    a.transitions.push_back({"Out", "In", {{"In", true}}, false});
    a.transitions.push_back({"In", "Out", {{"In", false}}, false});
    return a;
}

// The leaderboard buttons sit behind their toggle and slide down out of it.
void SlideClips(GameObject& button, const char* out, const char* back, Vec2 home, Vec2 shown) {
    auto& clips = button.addComponent<engine::ClipAnimation>();
    auto make = [](const char* name, Vec2 from, Vec2 to) {
        auto c = std::make_shared<engine::AnimationClip>();
        c->name = name;
        c->length = 0.25f;
        c->tracks.push_back({"", engine::AnimProperty::PositionX, {{0, from.x}, {0.25f, to.x}}});
        c->tracks.push_back({"", engine::AnimProperty::PositionY, {{0, from.y}, {0.25f, to.y}}});
        // Folded away to nothing behind the toggle: neither seen nor tappable there.
        float s0 = from.y > to.y ? 0.0f : 1.0f, s1 = 1.0f - s0;
        c->tracks.push_back({"", engine::AnimProperty::ScaleX, {{0, s0}, {0.25f, s1}}});
        c->tracks.push_back({"", engine::AnimProperty::ScaleY, {{0, s0}, {0.25f, s1}}});
        return std::shared_ptr<const engine::AnimationClip>(c);
    };
    clips.clips[out] = make(out, home, shown);
    clips.clips[back] = make(back, shown, home);
    button.localScale = {0, 0};
}

// Side-screen operations that arrive with the service handlers: called by name, so a
// button works as soon as its operation is defined.
std::function<void()> sideScreen(UIHandler& h, const char* operation) {
    return [ref = engine::Ref<UIHandler>(&h), operation] {
        UIHandler* handler = ref.get();
        if (handler && !handler->callOperation(operation))
            engine::log::warning(std::string("UIHandler: ") + operation + " is not available");
    };
}

void BuildTopBar(engine::World& w, GameObject& bar, UIHandler& h) {
    engine::Ref<UIHandler> hr(&h);
    auto call = [hr](void (UIHandler::*fn)()) {
        return [hr, fn] {
            if (auto* x = hr.get()) (x->*fn)();
        };
    };
    auto& settings = iconButton(w, "OpenSettings", bar, {425, 310}, 76, menu_art::gearIcon());
    onClick(settings, call(&UIHandler::OpenSettings));
    onClick(settings, call(&UIHandler::SettingsScreenLorietLog));

    const Vec2 home{340, 310};
    struct Board {
        const char* name;
        const char* caption;
        const char* out;
        const char* back;
        void (UIHandler::*open)();
        float y;
    };
    const Board boards[] = {{"btn_ipl", "League", "Btn_Ipl_Move", "Btn_ipl_back", &UIHandler::LeaderboardHandler, 215},
                            {"btn_cwc", "World Cup", "Btn_cwc_Move", "btn_cwc_back", &UIHandler::CWC_LeaderboardHandler, 140},
                            {"btn_personal", "Personal", "Btn_personal_Move", "btn_personal_back",
                             &UIHandler::Personal_LeaderboardHandler, 65}};
    GameObject* buttons[3];
    int i = 0;
    for (const Board& b : boards) {
        auto& o = ui::button(w, b.name, bar, home, {170, 62}, b.caption, Color::rgb(120, 40, 140), call(b.open));
        o.getComponentInChildren<engine::Text>(true)->fontSize = 22;
        SlideClips(o, b.out, b.back, home, {home.x, b.y});
        buttons[i++] = &o;
    }
    h.btn_ipl = buttons[0];
    h.btn_cwc = buttons[1];
    h.btn_personal = buttons[2];
    // Drawn over the three buttons it hides.
    auto& toggle = iconButton(w, "MoveButtonWithAnimation", bar, home, 76, menu_art::trophyIcon());
    onClick(toggle, call(&UIHandler::MoveButtonWithAnimation));

    auto& sound2 = iconButton(w, "soundBtn2", bar, {510, 310}, 76, menu_art::soundOnIcon());
    onClick(sound2, call(&UIHandler::Soundhandler));
    h.soundBtn2 = sound2;

    auto& exit = ui::button(w, "ExitClickButton", bar, {595, 310}, {76, 76}, "X", Color::rgb(200, 50, 40), sideScreen(h, "ExitClickButton"),
                            ShapeKind::Circle);
    (void)exit;
}

GameObject& BuildCoinPanel(engine::World& w, GameObject& canvas, UIHandler& h) {
    // Right of the banner's place at the top centre, left of the top bar's buttons.
    auto& coins = ui::image(w, "coinPanel", canvas, {232, 310}, {140, 60}, kPanel);
    noRaycast(coins);
    auto& icon = ui::image(w, "coin", coins, {-44, 0}, {46, 46}, Color::white(), ShapeKind::Circle);
    imageOf(icon).sprite = menu_art::coinIcon();
    noRaycast(icon);
    h.txt_coins = &ui::label(w, "txt_coins", coins, {22, 0}, {90, 50}, "0", 32, Color::white());
    return coins;
}

void BuildSettings(engine::World& w, GameObject& canvas, UIHandler& h) {
    auto& panel = ui::image(w, "panel_settings", canvas, {1000, -30}, {520, 580}, kPanel);
    ui::label(w, "title", panel, {0, 250}, {480, 70}, "SETTINGS", 48, kGold).bold = true;
    auto& sound = iconButton(w, "soundBtn", panel, {-120, 150}, 96, menu_art::soundOnIcon());
    ui::label(w, "caption", panel, {60, 150}, {240, 50}, "Sound", 34, Color::white());
    engine::Ref<UIHandler> hr(&h);
    onClick(sound, [hr] {
        if (auto* x = hr.get()) x->Soundhandler();
    });
    h.soundBtn = sound;
    ui::button(w, "ShareGameHandler", panel, {0, 50}, {360, 66}, "Share", kButton, sideScreen(h, "ShareGameHandler"));
    ui::button(w, "AddRatingsHadler", panel, {0, -30}, {360, 66}, "Rate us", kButton, sideScreen(h, "AddRatingsHadler"));
    ui::button(w, "MoreGamesHandler", panel, {0, -110}, {360, 66}, "More games", kButton, sideScreen(h, "MoreGamesHandler"));
    ui::button(w, "CloseSettings", panel, {0, -230}, {240, 66}, "Close", kBack, [hr] {
        if (auto* x = hr.get()) x->CloseSettings();
    });
    h.anim = &SettingsSlide(panel);
}

void BuildExitDialogs(engine::World& w, GameObject& canvas, UIHandler& h) {
    auto& withAd = ui::image(w, "UIExitWithImagePanel", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.6f});
    auto& box = ui::image(w, "dialog", withAd, {0, 0}, {640, 560}, kPanel);
    ui::label(w, "title", box, {0, 230}, {600, 60}, "Leaving already?", 40, kGold).bold = true;
    noRaycast(ui::image(w, "adArea", box, {0, 40}, {300, 250}, Color{1, 1, 1, 0.08f}));
    ui::button(w, "ExitOkButton", box, {-140, -200}, {220, 70}, "Quit", Color::rgb(200, 50, 40), sideScreen(h, "ExitOkButton"));
    ui::button(w, "ExitCloseButton", box, {140, -200}, {220, 70}, "Stay", kPlay, sideScreen(h, "ExitCloseButton"));
    h.UIExitWithImagePanel = withAd;

    auto& plain = ui::image(w, "UIExitWithOutImagePanel", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.6f});
    auto& small = ui::image(w, "dialog", plain, {0, 0}, {600, 300}, kPanel);
    ui::label(w, "title", small, {0, 80}, {560, 60}, "Do you want to quit?", 40, kGold).bold = true;
    ui::button(w, "ExitWithOutImageOkButton", small, {-140, -60}, {220, 70}, "Quit", Color::rgb(200, 50, 40),
               sideScreen(h, "ExitWithOutImageOkButton"));
    ui::button(w, "ExitWithOutImageCloseButton", small, {140, -60}, {220, 70}, "Stay", kPlay,
               sideScreen(h, "ExitWithOutImageCloseButton"));
    h.UIExitWithOutImagePanel = plain;
}

void BuildScreens(engine::World& w, GameObject& canvas, UIHandler& h, UserInput& primary) {
    Menu m{};
    m.mainMenu = &ui::image(w, "panel_mainMenu", canvas, {0, 0}, {1280, 720}, kBackground);
    GameObject& main = *m.mainMenu;
    m.intro = &screen(w, "screen_intro", main, nullptr, true);
    m.modes = &screen(w, "screen_modeSelection", main, "SELECT MODE", false);
    m.ipl = &screen(w, "screen_IPL_TeamSelection", main, nullptr, false);
    m.wc = &screen(w, "screen_WC_TeamSelection", main, nullptr, false);
    m.wicket = &screen(w, "screen_wicketSelection", main, "HOW MANY WICKETS?", false);
    m.list = &screen(w, "panel_mode2", main, "TOP MATCHES", false);
    // Coins and the detail panel sit above the main panel: the next-match jump hides the
    // main panel and shows the detail on its own.
    m.coinPanel = &BuildCoinPanel(w, canvas, h);
    m.detail = &ui::image(w, "panel_matchDetail", canvas, {0, 0}, {1280, 720}, kBackground);
    noRaycast(ui::image(w, "card", *m.detail, {0, 0}, {820, 560}, kPanel));
    m.detail->setActive(false);

    engine::Ref<UIHandler> hr(&h);
    engine::Ref<GameObject> intro(m.intro), modes(m.modes), ipl(m.ipl), wc(m.wc), wicket(m.wicket), list(m.list);

    // Intro: title and the play button that opens the modes.
    ui::label(w, "title", *m.intro, {0, 150}, {1100, 130}, "SIX HITTER CRICKET", 86, kGold).bold = true;
    ui::label(w, "tagline", *m.intro, {0, 60}, {900, 50}, "Time your shots. Chase the target.", 32, Color::white());
    auto& play = ui::button(w, "OpenModeSelection", *m.intro, {0, -110}, {360, 120}, "PLAY", kPlay, [hr, intro] {
        menu::setActive(intro, false);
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
    const Mode modeButtons[] = {{"obj_mode1", "LEAGUE CHALLENGE", "Pick a league side", {-250, 70}, Color::rgb(30, 110, 200)},
                                {"obj_mode2", "WORLD CUP", "Pick a nation", {250, 70}, Color::rgb(200, 110, 20)},
                                {"obj_mode3", "PRACTICE", "No target, no end", {-250, -110}, Color::rgb(40, 150, 80)},
                                {"obj_mode4", "TOP MATCHES", "Win the chases in turn", {250, -110}, Color::rgb(150, 40, 120)}};
    GameObject* modeObjects[4];
    for (int i = 0; i < 4; ++i) {
        auto& b = ui::button(w, modeButtons[i].name, *m.modes, modeButtons[i].pos, {440, 150}, modeButtons[i].caption,
                             modeButtons[i].color);
        b.getComponentInChildren<engine::Text>(true)->fontSize = 38;
        b.getComponentInChildren<engine::Text>(true)->gameObject().localPosition = {0, 18};
        ui::label(w, "sub", b, {0, -40}, {420, 36}, modeButtons[i].sub, 24, Color::white());
        modeObjects[i] = &b;
    }
    h.obj_mode1 = modeObjects[0];
    h.obj_mode2 = modeObjects[1];
    h.obj_mode3 = modeObjects[2];
    h.obj_mode4 = modeObjects[3];
    onClick(*modeObjects[0], [hr, modes, ipl] {
        UIHandler* x = hr.get();
        if (!x) return;
        x->OpenMode1();
        // The screen shows the mode's default side (team 1) marked.
        x->DeactivateAllIPL();
        if (GameObject* s = ipl.get())
            if (auto* marker = s->find("Team1/selected")) marker->setActive(true);
        menu::setActive(modes, false);
        menu::setActive(ipl, true);
        x->DeactivateTeamSelection();
    });
    onClick(*modeObjects[1], [hr, modes, wc] {
        UIHandler* x = hr.get();
        if (!x) return;
        x->OpenMode2();
        x->DeactivateAllWC();
        if (GameObject* s = wc.get())
            if (auto* marker = s->find("Panel/panel/WCTeam12/selected")) marker->setActive(true);
        menu::setActive(modes, false);
        menu::setActive(wc, true);
    });
    onClick(*modeObjects[2], [hr] {
        if (auto* x = hr.get()) x->OpenMode3();
    });
    onClick(*modeObjects[3], [modes, list] {
        menu::setActive(modes, false);
        menu::setActive(list, true);
    });
    ui::button(w, "btn_modes_back", *m.modes, {-520, -290}, {200, 64}, "Back", kBack, [modes, intro] {
        menu::setActive(modes, false);
        menu::setActive(intro, true);
    });

    // League sides.
    BuildIplScreen(w, *m.ipl);
    ui::label(w, "title", *m.ipl, {0, 260}, {900, 70}, "CHOOSE YOUR LEAGUE SIDE", 48, kGold).bold = true;
    ui::button(w, "btn_ipl_back", *m.ipl, {-520, -290}, {200, 64}, "Back", kBack, [hr, ipl] {
        menu::setActive(ipl, false);
        if (auto* x = hr.get()) x->OpenModeSelection();
    });
    ui::button(w, "btn_ipl_next", *m.ipl, {520, -290}, {200, 64}, "Next", kPlay, [ipl, wicket] {
        menu::setActive(ipl, false);
        menu::setActive(wicket, true);
    });

    // World-cup sides.
    BuildWorldCupScreen(w, *m.wc);
    ui::label(w, "title", *m.wc, {0, 245}, {900, 60}, "CHOOSE YOUR NATION", 44, kGold).bold = true;
    ui::button(w, "btn_wc_back", *m.wc, {-520, -300}, {200, 60}, "Back", kBack, [hr, wc] {
        menu::setActive(wc, false);
        if (auto* x = hr.get()) x->OpenModeSelection();
    });
    ui::button(w, "btn_wc_next", *m.wc, {520, -300}, {200, 60}, "Next", kPlay, [wc, wicket] {
        menu::setActive(wc, false);
        menu::setActive(wicket, true);
    });

    // Wicket budget.
    const std::pair<const char*, int> budgets[] = {{"OpenWicket1", 1}, {"OpenWicket3", 3}, {"OpenWicket5", 5}};
    for (int i = 0; i < 3; ++i) {
        auto [name, wickets] = budgets[i];
        auto& b = ui::button(w, name, *m.wicket, {-330.0f + 330.0f * static_cast<float>(i), 0}, {280, 200},
                             std::to_string(wickets), Color::rgb(200, 60, 50));
        b.getComponentInChildren<engine::Text>(true)->fontSize = 96;
        b.getComponentInChildren<engine::Text>(true)->gameObject().localPosition = {0, 20};
        ui::label(w, "sub", b, {0, -65}, {260, 40}, wickets == 1 ? "WICKET" : "WICKETS", 28, Color::white());
        auto op = wickets == 1 ? &UIHandler::OpenWicket1 : wickets == 3 ? &UIHandler::OpenWicket3 : &UIHandler::OpenWicket5;
        onClick(b, [hr, op] {
            if (auto* x = hr.get()) (x->*op)();
        });
    }
    ui::button(w, "btn_wicket_back", *m.wicket, {-520, -290}, {200, 64}, "Back", kBack, [wicket, ipl, wc] {
        menu::setActive(wicket, false);
        bool worldCup = Singleton::instance && Singleton::instance->isCWC;
        menu::setActive(worldCup ? wc : ipl, true);
    });

    h.screen_modeSelection = m.modes;
    h.screen_IPL_TeamSelection = m.ipl;
    h.screen_WC_TeamSelection = m.wc;

    primary.panel_matchDetail = m.detail;
    primary.panel_mode2 = m.list;
    primary.panel_mainMenu = m.mainMenu;
    primary.coinPanel = m.coinPanel;
    primary.TeamLogos = menu_art::teamLogos();
    BuildSchedule(w, m, h, primary);

    // The top bar over every screen, and the promotion picture.
    BuildTopBar(w, main, h);
    auto& promo = ui::image(w, "InGamePromotionImage", main, {520, -250}, {200, 200}, Color::white());
    promo.addComponent<engine::Button>().onClick.push_back([hr] {
        if (auto* x = hr.get()) x->InGameClickHandler();
    });
    promo.setActive(false);
    h.InGamePromotionImage = promo;
}

}  // namespace

void BuildMainMenuScene(engine::World& w) {
    // The primary controller comes first: lookups by type find it before the team
    // buttons' controllers, and it starts first.
    auto& controller = w.create("UIHandler");
    auto& h = controller.addComponent<UIHandler>();
    auto& primary = controller.addComponent<UserInput>();
    auto& music = controller.addComponent<engine::AudioSource>();
    music.clip = sounds::menuMusic();
    music.loop = true;
    music.playOnAwake = true;
    h.aud = &music;
    h.dataGame = &DataGame::shared();
    h.soundOn = menu_art::soundOnIcon();
    h.soundOff = menu_art::soundOffIcon();
    h.moreGamesAdndroid = "https://play.google.com/store/apps/developer?id=Six+Hitter+Games";
    h.androidPackageName = "com.sixhitter.cricket";
    h.shareLinkAndroid = "https://play.google.com/store/apps/details?id=";
    platform::Config::instance().apply("UIHandler", [&h](platform::Fields& f) { h.fields(f); });

    BuildGameStateObject(w);

    auto& loader = w.create("LoadXml").addComponent<LoadXml>();
    loader.directorsXML = std::string(CRICKET_RESOURCES_DIR) + "/catalogue.xml";
    platform::Config::instance().apply("LoadXml", [&loader](platform::Fields& f) { LoadXml::fields(f, loader); });

    auto& canvas = ui::canvas(w, "MenuCanvas", 0);
    auto& loadingCanvas = ui::canvas(w, "LoadingCanvas", 100);
    auto& loading = ui::image(w, "loadingText", loadingCanvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.7f});
    ui::label(w, "Text", loading, {0, 0}, {600, 80}, "Loading...", 48, Color::white()).bold = true;
    loading.setActive(false);
    h.loadingText = loading;
    primary.loadingText = loading;

    BuildScreens(w, canvas, h, primary);
    BuildSettings(w, canvas, h);
    BuildExitDialogs(w, canvas, h);

    scenes::buildLeaderboards(w);
    // The persistent services (copies from later loads remove themselves).
    scenes::buildServiceObjects(w);
}

void registerMenuSettings(engine::World& w) {
    UIHandler::registerSettings();
    platform::Automation::instance().addStateSection("UIHandler", [&w] {
        platform::Json j = platform::Json::object();
        // The primary controller in the menu, the game's button controller in a match.
        auto* h = w.findObjectOfType<UIHandler>();
        if (!h) return platform::Json(nullptr);
        j["isLeadboardAnimationPlayed"] = h->isLeadboardAnimationPlayed;
        j["shareLinkAndroid"] = h->shareLinkAndroid;
        j["audio_paused"] = w.audioPaused();
        platform::Json scales = platform::Json::object();
        for (auto* m : {&h->obj_mode1, &h->obj_mode2, &h->obj_mode3, &h->obj_mode4})
            if (GameObject* b = m->get()) scales[b->name()] = b->localScale.x;
        j["mode_button_scales"] = scales;
        if (GameObject* b = h->soundBtn.get())
            if (auto* icon = b->child(0) ? b->child(0)->getComponent<engine::Image>() : nullptr)
                j["sound_icon"] = icon->sprite ? icon->sprite->name : "";
        if (GameObject* b = h->btn_more_coins.get())
            if (auto* button = b->getComponent<engine::Button>()) j["btn_more_coins_interactable"] = button->interactable;
        if (auto* list = w.findObjectOfType<TopMatchNew>()) {
            platform::Json pages = platform::Json::array();
            for (auto* page : list->Pages()) {
                int n = 0;
                for (auto* e : page->children())
                    if (!e->isDestroyed()) ++n;
                pages.push_back(n);
            }
            j["TopMatchNew_pages"] = pages;
        }
        return j;
    });
}

}  // namespace game
