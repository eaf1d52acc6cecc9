#include "scenes/menu_schedule.hpp"

#include "engine/ui/widgets.hpp"
#include "menus/GridLayout.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/PageScroll.hpp"
#include "menus/TimedNote.hpp"
#include "menus/TopMatchNew.hpp"
#include "menus/UIHandler.hpp"
#include "menus/UserInput.hpp"
#include "scenes/menu_art.hpp"
#include "scenes/menu_widgets.hpp"
#include "scenes/ui_parts.hpp"

namespace game {

using namespace menu_ui;
using engine::Color;
using engine::GameObject;
using engine::ShapeKind;

namespace {

engine::Template EntryTemplate(const MenuPanels& m, UserInput& primary) {
    engine::Ref<GameObject> detail(m.detail), list(m.list), main(m.mainMenu), coins(m.coinPanel);
    engine::Ref<GameObject> loading = primary.loadingText;
    return [detail, list, main, coins, loading](engine::World& w) -> GameObject& {
        auto& e = w.create("TopMatchEntry");
        e.size = {250, 170};
        e.addComponent<engine::Image>().color = kPanel;
        e.addComponent<engine::Button>();
        ui::label(w, "Text", e, {0, 58}, {240, 34}, "", 20, Color::white()).bold = true;
        auto& t1 = ui::image(w, "T1", e, {-70, -6}, {80, 80}, Color::white(), ShapeKind::Circle);
        noRaycast(t1);
        ui::label(w, "vs", e, {0, -6}, {60, 40}, "VS", 26, kGold).bold = true;
        auto& t2 = ui::image(w, "T2", e, {70, -6}, {80, 80}, Color::white(), ShapeKind::Circle);
        noRaycast(t2);
        auto& lock = ui::image(w, "lock", e, {0, 0}, {250, 170}, Color{0, 0, 0, 0.6f});
        auto& padlock = ui::image(w, "icon", lock, {0, 8}, {80, 80}, Color::white());
        imageOf(padlock).sprite = menu_art::lockIcon();
        noRaycast(padlock);
        ui::label(w, "caption", lock, {0, -58}, {240, 30}, "LOCKED", 22, Color::white()).bold = true;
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
    layout.cellSize = {250, 170};
    layout.spacing = {16, 24};
    return page;
}

}  // namespace

void BuildSchedule(engine::World& w, MenuPanels& m, UIHandler& h, UserInput& primary) {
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
    pager.prevButton = ui::button(w, "btn_page_prev", list, {-582, 10}, {64, 120}, "<", kButton, [pagerRef] {
        if (auto* p = pagerRef.get()) p->PreviousPage();
    });
    pager.nextButton = ui::button(w, "btn_page_next", list, {582, 10}, {64, 120}, ">", kButton, [pagerRef] {
        if (auto* p = pagerRef.get()) p->NextPage();
    });
    // The list reopens on the page of the match opened last (pages of 8).
    pager.startPage = [&w] {
        int last = UserInput::lastOpenedMatch(w);
        return last > 0 ? (last - 1) / 8 : 0;
    };
    // A tap on a locked match says so under the list for a moment.
    auto& lockedNote = ui::image(w, "txt_lockedNote", list, {0, 10}, {720, 70}, Color{0, 0, 0, 0.85f});
    noRaycast(lockedNote);
    ui::label(w, "Text", lockedNote, {0, 0}, {700, 60}, "This match is locked: win the one before it", 28, kGold).bold =
        true;
    lockedNote.addComponent<TimedNote>();
    lockedNote.setActive(false);
    pager.pageLabel = &ui::label(w, "txt_page", list, {0, -210}, {200, 36}, "", 26, Color::white());
    engine::Ref<UIHandler> hr(&h);
    engine::Ref<GameObject> listRef(&list), modesRef(m.modes);
    ui::button(w, "btn_topmatch_back", list, {-520, -290}, {200, 64}, "Back", kBack, [hr, listRef, modesRef] {
        engine::setActive(listRef, false);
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

}  // namespace game
