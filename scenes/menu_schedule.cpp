/*
 * Fills the two schedule panels, which the caller must already have created and stored in
 * MenuPanels. The list panel gets a component that is given an entry template and a page template,
 * and a pager driven by two arrow buttons. A tap on an entry runs OpenMatch on that entry's own
 * UserInput, PLAY runs PlayMatch on the button's own, and the detail's Back runs OpenSchedule on
 * the primary one. Click handlers hold an engine::Ref and test it first, so they skip the call
 * when the component is gone.
 */
#include "scenes/menu_schedule.hpp"

#include "engine/ui/widgets.hpp"
#include "menus/GridLayout.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/PageScroll.hpp"
#include "menus/TimedNote.hpp"
#include "menus/TopMatchNew.hpp"
#include "menus/UIHandler.hpp"
#include "menus/UserInput.hpp"
#include "scenes/canvas/buttons.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/palette.hpp"
#include "scenes/canvas/panels.hpp"
#include "scenes/menu_art.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;

namespace {

// The returned function may run long after this call, so it captures a Ref to each panel and
// nothing of MenuPanels itself. The loading text is read here, once: primary.loadingText has to be
// set before buildSchedule runs.
engine::Template makeEntryTemplate(const MenuPanels& m, UserInput& primary) {
    engine::Ref<GameObject> detail(m.detail), list(m.list), main(m.mainMenu), coins(m.coinPanel);
    engine::Ref<GameObject> loading = primary.loadingText;
    return [detail, list, main, coins, loading](engine::World& w) -> GameObject& {
        auto& e = w.create("TopMatchEntry");
        e.size = {250, 170};
        e.addComponent<engine::Image>().color = kPanel;
        dressImage(e);
        e.addComponent<engine::Button>();
        addLabel(w, "Text", e, {0, 58}, {240, 34}, "", 20, Color::white()).bold = true;
        auto& t1 = addImage(w, "T1", e, {-70, -6}, {80, 80}, Color::white(), ShapeKind::Circle);
        noRaycast(t1);
        addLabel(w, "vs", e, {0, -6}, {60, 40}, "VS", 26, kGold).bold = true;
        auto& t2 = addImage(w, "T2", e, {70, -6}, {80, 80}, Color::white(), ShapeKind::Circle);
        noRaycast(t2);
        // Same size as the entry and created after the logos and title, so the shade covers them
        // all. Unlike the padlock on it, the shade stays a raycast target.
        auto& lock = addImage(w, "lock", e, {0, 0}, {250, 170}, Color{0, 0, 0, 0.6f});
        auto& padlock = addImage(w, "icon", lock, {0, 8}, {80, 80}, Color::white());
        imageOf(padlock).sprite = art::lockIcon();
        noRaycast(padlock);
        addLabel(w, "caption", lock, {0, -58}, {240, 30}, "LOCKED", 22, Color::white()).bold = true;
        // The entry carries its lock state and match id as text in inactive children, both "0" at
        // first.
        addHiddenLabel(w, "LockState", e, "0");
        addHiddenLabel(w, "MatchId", e, "0");
        // OpenMatch runs on this component and not on the primary one, so each entry needs its own
        // set of panel references.
        auto& input = e.addComponent<UserInput>();
        input.panel_matchDetail = detail;
        input.panel_mode2 = list;
        input.panel_mainMenu = main;
        input.coinPanel = coins;
        input.loadingText = loading;
        input.TeamLogos = art::teamLogos();
        onClick(e, [ref = engine::Ref<UserInput>(&input)] {
            if (auto* u = ref.get()) u->OpenMatch();
        });
        return e;
    };
}

// Four columns take 4 * 250 + 3 * 16 = 1048 of the 1160 width, and two rows take 2 * 170 + 24 =
// 364 of the 370 height. That makes 8 entries a page, the number startPage divides by, so change
// the two together.
engine::GameObject& makePageTemplate(engine::World& w) {
    auto& page = w.create("Page");
    page.size = {1160, 370};
    auto& layout = page.addComponent<GridLayout>();
    layout.columns = 4;
    layout.cellSize = {250, 170};
    layout.spacing = {16, 24};
    return page;
}

}  // namespace

void buildSchedule(engine::World& w, MenuPanels& m, UIHandler& h, UserInput& primary) {
    GameObject& list = *m.list;
    auto& content = w.create("TopMatchNew", &list);
    content.size = {1160, 370};
    content.localPosition = {0, 10};
    auto& paged = content.addComponent<TopMatchNew>();
    auto& pager = content.addComponent<PageScroll>();  // after the list, so it sees the new pages
    paged.entryTemplate = makeEntryTemplate(m, primary);
    paged.pageTemplate = makePageTemplate;
    paged.panel_matchDetail = m.detail;
    paged.panel_mode2 = list;
    paged.TeamLogos = art::teamLogos();
    paged.MatchFlags = art::matchFlags();
    engine::Ref<PageScroll> pagerRef(&pager);
    pager.prevButton = addButton(w, "btn_page_prev", list, {-582, 10}, {64, 120}, "<", kButton, [pagerRef] {
        if (auto* p = pagerRef.get()) p->PreviousPage();
    });
    pager.nextButton = addButton(w, "btn_page_next", list, {582, 10}, {64, 120}, ">", kButton, [pagerRef] {
        if (auto* p = pagerRef.get()) p->NextPage();
    });
    // The list reopens on the page of the match opened last (pages of 8).
    pager.startPage = [&w] {
        // Match numbers count from 1, hence the subtraction: match 8 gives 7 / 8 = page 0 and
        // match 9 gives 8 / 8 = page 1. Zero or a negative number opens the first page.
        int last = UserInput::lastOpenedMatch(w);
        return last > 0 ? (last - 1) / 8 : 0;
    };
    // A tap on a locked match says so under the list for a moment.
    auto& lockedNote = addImage(w, "txt_lockedNote", list, {0, 10}, {720, 70}, Color{0, 0, 0, 0.85f});
    noRaycast(lockedNote);
    addLabel(w, "Text", lockedNote, {0, 0}, {700, 60}, "This match is locked: win the one before it", 28, kGold).bold =
        true;
    lockedNote.addComponent<TimedNote>();
    lockedNote.setActive(false);
    pager.pageLabel = &addLabel(w, "txt_page", list, {0, -210}, {200, 36}, "", 26, Color::white());
    engine::Ref<UIHandler> hr(&h);
    engine::Ref<GameObject> listRef(&list), modesRef(m.modes);
    addButton(w, "btn_topmatch_back", list, {-520, -290}, {200, 64}, "Back", kBack, [hr, listRef, modesRef] {
        // Outside the test on the handler, so the list closes even if the handler is gone.
        engine::setActive(listRef, false);
        if (auto* h2 = hr.get()) h2->OpenModeSelection();
    });

    // The detail panel sits outside the main panel: the next-match jump hides the main panel.
    GameObject& d = *m.detail;
    auto& head = dressImage(addImage(w, "Head", d, {0, 200}, {760, 90}, Color::rgb(30, 80, 170)), "bar");
    addLabel(w, "txt_teams", head, {0, 0}, {740, 80}, "", 44, Color::white()).bold = true;
    addLabel(w, "txt_stadium", d, {0, 120}, {740, 44}, "", 30, kGold);
    noRaycast(addImage(w, "img_team1", d, {-220, 20}, {130, 130}, Color::white(), ShapeKind::Circle));
    addLabel(w, "vs", d, {0, 20}, {100, 60}, "VS", 44, kGold).bold = true;
    noRaycast(addImage(w, "img_team2", d, {220, 20}, {130, 130}, Color::white(), ShapeKind::Circle));
    addLabel(w, "txt_details", d, {0, -90}, {740, 80}, "", 26, Color::white());
    addHiddenLabel(w, "matchId", d, "0");
    // Made without a callback, because the click needs the UserInput that is added to this same
    // button just below.
    auto& play = addButton(w, "PlayMatch", d, {150, -200}, {260, 80}, "PLAY", kPlay);
    auto& playInput = play.addComponent<UserInput>();
    playInput.panel_matchDetail = m.detail;
    // The list panel goes by the name panel_mode2 in UserInput, here as in the entries.
    playInput.panel_mode2 = m.list;
    playInput.panel_mainMenu = m.mainMenu;
    playInput.coinPanel = m.coinPanel;
    playInput.loadingText = primary.loadingText;
    playInput.TeamLogos = art::teamLogos();
    onClick(play, [ref = engine::Ref<UserInput>(&playInput)] {
        if (auto* u = ref.get()) u->PlayMatch();
    });
    addButton(w, "btn_detail_back", d, {-150, -200}, {260, 80}, "Back", kBack,
              [ref = engine::Ref<UserInput>(&primary)] {
                  if (auto* u = ref.get()) u->OpenSchedule();
              });
}

}  // namespace game
