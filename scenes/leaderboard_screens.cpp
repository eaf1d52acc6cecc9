/*
 * Builds the league, world-cup and personal boards and the name-entry panel, and stores the
 * created widgets in the fields of the screen components that drive them. buildLeaderboards
 * creates the service client with its links, then the three boards; the league and world-cup
 * boards share one builder. Each screen component is added before its widgets, because the buttons
 * are bound to its methods and the rows are appended to its lists. Those lists run in parallel, so
 * one index means the same row in each. The settings and state functions create no scene objects.
 */
#include "scenes/leaderboard_screens.hpp"

#include <functional>
#include <string>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "leaderboards/CWC_LeaderboardUIManager.hpp"
#include "leaderboards/LeaderBoardManager.hpp"
#include "leaderboards/LeaderBoardUIManager.hpp"
#include "leaderboards/Personal_LeaderboardUIManager.hpp"
#include "leaderboards/RegesterUserScreen.hpp"
#include "menus/InputBox.hpp"
#include "platform/automation.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"
#include "scenes/art.hpp"
#include "scenes/canvas/buttons.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/leaderboard_flags.hpp"
#include "services/DataGame.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;

// Board screens draw above the menu, the name panel (50) and the game's panels, below
// the loading notice (100) and the device's dialogs.
constexpr int kBoardSortOrder = 60;

const Color kPanelColor{0.04f, 0.09f, 0.18f, 1.0f};  // opaque: nothing behind shows through
// Mostly transparent, so the rows show as faint strips on the opaque panel.
const Color kRowColor{1.0f, 1.0f, 1.0f, 0.08f};
const Color kButtonColor = Color::rgb(0, 120, 200);
const Color kMarkerColor = Color::rgb(255, 200, 0);
// Text colour of the player's own row on the personal board; the strip behind it gets a faint
// orange of its own.
const Color kOwnRowColor = Color::rgb(255, 150, 60);

// The canvas root and the full-screen panel of one board screen.
GameObject& addScreenPanel(World& w, GameObject& root, const std::string& panelName, const std::string& title) {
    root.addComponent<engine::Canvas>().sortOrder = kBoardSortOrder;
    // The panel covers the whole screen so that nothing behind it takes a tap.
    auto& backdrop = imageOf(addImage(w, panelName, root, {0, 0}, {1280, 720}, Color::white()));
    backdrop.sprite = art::image("menu_backdrop", engine::ShapeKind::Rect, kPanelColor);
    GameObject& panel = backdrop.gameObject();
    // Left of the banner advert, which sits in the middle of the top edge.
    addLabel(w, "Title", panel, {-400, 312}, {460, 56}, title, 32.0f, Color::white(), engine::TextAlign::Left).bold =
        true;
    return panel;
}

// --------------------------------------------------------------- team boards

struct TeamLayout {
    // Rows over all columns together, not per column.
    int rows;
    int columns;
    // Distance from one row to the next; the row image itself is 6 units lower, which leaves the
    // gap.
    float rowHeight;
    // Height of the centre of the first row. The column header sits one row height above it.
    float topRow;
    // Also the base for the cells, which are placed as fractions of it, so one set of fractions
    // serves both widths in use.
    float columnWidth;
};

// Fills a screen through its base type, so the caller decides which component receives the
// widgets. The screen's lists are only appended to, so this must run once per screen; a second run
// would add rows behind the first ones.
void buildTeamBoard(World& w, TeamLeaderboardScreen& screen, GameObject& root, const std::string& panelName,
                    const std::string& title, const std::vector<TeamFlag>& flags, const TeamLayout& layout) {
    GameObject& panel = addScreenPanel(w, root, panelName, title);
    screen.panel = panel;

    // Rounds up so that the left column takes the odd row: 7 rows in 2 columns give (7 + 1) / 2 =
    // 4, leaving 3 for the right.
    int perColumn = (layout.rows + layout.columns - 1) / layout.columns;
    float width = layout.columnWidth;
    for (int c = 0; c < layout.columns; ++c) {
        // There are positions for one or two columns only. Two columns of width 600 are centred at
        // -310 and 310, with a gap of 20 between them. The row loop below uses the same formula,
        // and the two must stay equal or the headers leave their rows.
        float cx = layout.columns == 1 ? 0.0f : (c == 0 ? -width / 2 - 10 : width / 2 + 10);
        GameObject& header =
            addNode(w, "Header" + std::to_string(c + 1), panel, {cx, layout.topRow + layout.rowHeight}, {width, 30});
        addLabel(w, "Rank", header, {-width / 2 + 30, 0}, {60, 30}, "#", 20.0f, Color{0.7f, 0.8f, 0.9f, 1});
        // The header cells use the same x positions as the row cells below. At width 600 the rank
        // ends at -240 and the team starts at -234, so there is little room to widen either.
        addLabel(w, "Team", header, {-width * 0.18f, 0}, {width * 0.42f, 30}, "Team", 20.0f,
                 Color{0.7f, 0.8f, 0.9f, 1});
        addLabel(w, "Score", header, {width * 0.14f, 0}, {width * 0.18f, 30}, "Score", 20.0f,
                 Color{0.7f, 0.8f, 0.9f, 1});
    }
    for (int i = 0; i < layout.rows; ++i) {
        // Fills the left column from top to bottom before the right one. With 4 rows per column, i
        // = 5 gives column 1 and slot 5 % 4 = 1, the second row from the top.
        int column = i / perColumn;
        float cx = layout.columns == 1 ? 0.0f : (column == 0 ? -width / 2 - 10 : width / 2 + 10);
        float y = layout.topRow - layout.rowHeight * static_cast<float>(i % perColumn);
        float h = layout.rowHeight - 6;
        GameObject& row = noRaycast(addImage(w, "Row" + std::to_string(i + 1), panel, {cx, y}, {width, h}, kRowColor));
        addLabel(w, "Rank", row, {-width / 2 + 30, 0}, {60, h}, std::to_string(i + 1), 24.0f).bold = true;
        // Flag, score and marker are appended once per row and in step, which keeps index i on the
        // same row in the three lists. Skipping one of them for some row would shift the rows
        // after it.
        screen.TeamFlagImages.push_back(imageOf(
            noRaycast(addImage(w, "TeamFlagImage", row, {-width * 0.18f, 0}, {width * 0.42f, h - 6}, Color::white()))));
        screen.TeamScroeLabel.push_back(
            addLabel(w, "TeamScroeLabel", row, {width * 0.14f, 0}, {width * 0.18f, h}, "-", 26.0f));
        auto& marker = imageOf(
            noRaycast(addImage(w, "YourScoreImage", row, {width * 0.36f, 0}, {width * 0.2f, h - 8}, kMarkerColor)));
        addLabel(w, "Text", marker.gameObject(), {0, 0}, {width * 0.2f, h - 8}, "", 22.0f, Color::black()).bold = true;
        // Markers start hidden and with an empty text, so a fresh board points at no row.
        marker.gameObject().setActive(false);
        screen.YourScoreImages.push_back(marker);
    }

    // The flag library: hidden images, each named exactly as the service spells its team.
    GameObject& library = addNode(w, "StaticTeamFlags", panel, {0, 0}, {0, 0});
    for (const TeamFlag& flag : flags) {
        auto& img = imageOf(noRaycast(addImage(w, flag.name, library, {0, 0}, {240, 40}, Color::white())));
        // The size is that of the row's TeamFlagImage, not of this hidden 240 by 40 image:
        // rowHeight - 12 equals the row's h - 6. For the league board that is 378 by 46. If it
        // differed, the square badge would be stretched once shown in a row.
        img.sprite = flagSprite(flag, {width * 0.42f, layout.rowHeight - 12});
        screen.StaticTeamFlags.push_back(img);
    }
    // Hiding the parent hides all the flags at once, while the screen still reaches them through
    // StaticTeamFlags.
    library.setActive(false);
    // The placeholder order is the start of the flag table, one name per row. The second condition
    // stops the loop if a board has more rows than there are teams.
    for (int i = 0; i < layout.rows && i < static_cast<int>(flags.size()); ++i)
        screen.dummyTeamSequences.push_back(flags[static_cast<std::size_t>(i)].name);

    screen.btnClose = addButton(w, "btnClose", panel, {585, 310}, {80, 60}, "X", Color::rgb(200, 40, 40),
                                engine::callIfAlive(screen, &TeamLeaderboardScreen::CloseButtonClick));
    screen.btnHome = addButton(w, "btnHome", panel, {-160, -310}, {240, 64}, "Home", kButtonColor,
                               engine::callIfAlive(screen, &TeamLeaderboardScreen::HomeButtonClick));
    screen.btnRetry = addButton(w, "btnRetry", panel, {160, -310}, {240, 64}, "Retry", kButtonColor,
                                engine::callIfAlive(screen, &TeamLeaderboardScreen::RestartButtonClick));
    // Made after the buttons and as large as the panel. Unlike the rows it is not passed through
    // noRaycast, because it is meant to cover the whole board while loading.
    GameObject& loading = addImage(w, "loadingText", panel, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.7f});
    addLabel(w, "Text", loading, {0, 0}, {600, 80}, "Loading...", 44.0f).bold = true;
    loading.setActive(false);
    screen.loadingText = loading;
}

// One wide column. The row count comes from the component's own constant, so the screen's lists
// and the component agree on their length.
void buildLeagueBoard(World& w) {
    GameObject& root = w.create("LeaderBoardUIManager");
    auto& screen = root.addComponent<LeaderBoardUIManager>();
    buildTeamBoard(w, screen, root, "LeaderBoardPanel", "League Leaderboard", leagueFlags(),
                   {LeaderBoardUIManager::totalRecords, 1, 58.0f, 200.0f, 900.0f});
}

// Two columns of 600 with their gap span -610 to 610, which fits the 1280-wide panel with 30 to
// spare on either side.
void buildWorldCupBoard(World& w) {
    GameObject& root = w.create("CWC_LeaderboardUIManager");
    auto& screen = root.addComponent<CWC_LeaderboardUIManager>();
    buildTeamBoard(w, screen, root, "CWC_LeaderboardPanel", "World Cup Leaderboard", worldCupFlags(),
                   {CWC_LeaderboardUIManager::totalRecords, 2, 50.0f, 210.0f, 600.0f});
}

// --------------------------------------------------------------- personal board

void buildPersonalBoard(World& w) {
    // Has its own builder because its rows show rank, name, balls and runs rather than flags, and
    // are chosen by period and level.
    GameObject& root = w.create("Personal_LeaderboardUIManager");
    auto& screen = root.addComponent<Personal_LeaderboardUIManager>();
    GameObject& panel = addScreenPanel(w, root, "Personal_LeaderboardPanel", "Personal Leaderboard");
    screen.panel = panel;

    // The two period tabs; each tab's black patch covers it while the other is selected.
    GameObject& daily = addButton(w, "DailyButtonClick", panel, {-170, 250}, {300, 56}, "Daily", kButtonColor,
                                  engine::callIfAlive(screen, &Personal_LeaderboardUIManager::DailyButtonClick));
    GameObject& allTime = addButton(w, "AllTimeButtonClick", panel, {170, 250}, {300, 56}, "All Time", kButtonColor,
                                    engine::callIfAlive(screen, &Personal_LeaderboardUIManager::AllTimeButtonClick));
    screen.dailyBlackPatch = addImage(w, "dailyBlackPatch", daily, {0, 0}, {300, 56}, Color{0, 0, 0, 0.6f});
    screen.allTimeBlackPatch = addImage(w, "allTimeBlackPatch", allTime, {0, 0}, {300, 56}, Color{0, 0, 0, 0.6f});
    // Opens with Daily as the selected tab: its patch is off, while the one on All Time stays on.
    screen.dailyBlackPatch->setActive(false);

    // The three levels, each button in its level's row colour.
    auto levelButton = [&](const char* name, float x, const char* caption, void (Personal_LeaderboardUIManager::*op)(),
                           Color color) {
        GameObject& b = addButton(w, name, panel, {x, 185}, {220, 50}, caption, Color{0.1f, 0.2f, 0.35f, 1},
                                  engine::callIfAlive(screen, op));
        // The caption is the Text below the button, so this relies on addButton having created
        // one. The colour is read from the screen once, at build time; changing the level colours
        // later does not recolour the buttons.
        b.getComponentInChildren<engine::Text>()->color = color;
    };
    levelButton("OneWicketButtonClick", -260, "1 Wicket", &Personal_LeaderboardUIManager::OneWicketButtonClick,
                screen.level1Color);
    levelButton("ThreeWicketButtonClick", 0, "3 Wickets", &Personal_LeaderboardUIManager::ThreeWicketButtonClick,
                screen.level3Color);
    levelButton("FiveWicketButtonClick", 260, "5 Wickets", &Personal_LeaderboardUIManager::FiveWicketButtonClick,
                screen.level5Color);

    // Shared by the header and the rows, so a column is moved in one place.
    const float rankX = -390, nameX = -130, ballsX = 170, runsX = 340;
    const Color headColor{0.7f, 0.8f, 0.9f, 1};
    GameObject& header = addNode(w, "Header", panel, {0, 140}, {900, 30});
    addLabel(w, "Rank", header, {rankX, 0}, {90, 30}, "Rank", 20.0f, headColor);
    addLabel(w, "Name", header, {nameX, 0}, {380, 30}, "Name", 20.0f, headColor);
    addLabel(w, "Balls", header, {ballsX, 0}, {130, 30}, "Balls", 20.0f, headColor);
    addLabel(w, "Runs", header, {runsX, 0}, {130, 30}, "Runs", 20.0f, headColor);

    const int rows = 11;
    for (int i = 0; i < rows; ++i) {
        // The last of the 11 rows is the player's own, so index 10 in each label list is that row
        // and indices 0 to 9 are the ranking.
        bool own = i == rows - 1;
        // The ranking runs from 106 down to 106 - 34 * 9 = -200. The own row at -268 stands two
        // steps lower, which sets it apart from the tenth.
        float y = own ? -268.0f : 106.0f - 34.0f * static_cast<float>(i);
        Color text = own ? kOwnRowColor : Color::white();
        GameObject& row = noRaycast(addImage(w, own ? "OwnRow" : "Row" + std::to_string(i + 1), panel, {0, y},
                                             {900, 30}, own ? Color{1, 0.6f, 0.2f, 0.18f} : kRowColor));
        // The four label lists grow together, one entry per row. The dashes stand until real
        // values are written.
        screen.RankLabel.push_back(addLabel(w, "RankLabel", row, {rankX, 0}, {90, 30}, "-", 22.0f, text));
        screen.PlayerNameLabel.push_back(addLabel(w, "PlayerNameLabel", row, {nameX, 0}, {380, 30}, "-", 22.0f, text));
        screen.BallsLabel.push_back(addLabel(w, "BallsLabel", row, {ballsX, 0}, {130, 30}, "-", 22.0f, text));
        screen.RunsLabel.push_back(addLabel(w, "RunsLabel", row, {runsX, 0}, {130, 30}, "-", 22.0f, text));
    }
    addButton(w, "btnClose", panel, {585, 310}, {80, 60}, "X", Color::rgb(200, 40, 40),
              engine::callIfAlive(screen, &Personal_LeaderboardUIManager::CloseButtonClick));
}

}  // namespace

// Covers the two classes that talk to the leaderboard service, the score client and the name
// registration.
void registerLeaderboardSettings(platform::Config& config) {
    LeaderBoardManager::registerSettings(config);
    RegesterUserScreen::registerSettings(config);
}

// Needs the platform services to exist, but not the client, which is looked up only when the state
// is read.
void addLeaderboardState() {
    // The client's settings in the port's `state`, as the running instance holds them.
    auto& services = platform::Services::get();
    services.keep(services.port().addStateSection("LeaderBoardManager", [] {
        // Looked up afresh on each read, because the section is registered before a scene has
        // created the client. Until then, or when there is none, the section reads as null.
        auto* manager = LeaderBoardManager::Instance.get();
        if (!manager) return platform::Json(nullptr);
        return platform::Config::read("LeaderBoardManager", [manager](platform::Fields& f) { manager->fields(f); });
    }));
}

void buildLeaderboards(World& world) {
    std::string base = kDefaultServiceBase;
    // The links come in three pairs, one to fetch and one to update, for the league, world-cup and
    // personal boards. They share one base, so the boards all talk to the same service.
    auto& manager = world.create("LeaderBoardManager").addComponent<LeaderBoardManager>();
    manager.link_get_leaderboard = base + "/get_leaderboard";
    manager.link_update_score = base + "/update_score";
    manager.link_get_leaderboard_CWC = base + "/get_leaderboard_cwc";
    manager.link_update_score_CWC = base + "/update_score_cwc";
    manager.link_get_leaderboard_personal = base + "/get_leaderboard_personal";
    manager.link_update_score_personal = base + "/update_score_personal";

    buildLeagueBoard(world);
    buildWorldCupBoard(world);
    buildPersonalBoard(world);
}

// The caller supplies the name panel, and everything here is placed below it. The welcome label
// and the Edit button are its direct children, not children of the entry screen, so hiding the
// entry screen leaves them visible.
void buildRegistrationPanel(World& world, GameObject& namePanel) {
    World& w = world;
    // The welcome label and its edit button show while the player is registered.
    auto& welcome = addLabel(w, "WelcomeText", namePanel, {-470, 320}, {260, 44}, "", 28.0f, Color::white(),
                             engine::TextAlign::Left);
    welcome.bold = true;

    GameObject& panel = addImage(w, "RegesterUserScreen", namePanel, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.75f});
    auto& screen = panel.addComponent<RegesterUserScreen>();
    screen.link_register_user = std::string(kDefaultServiceBase) + "/register";
    screen.WelcomeText = welcome.gameObject();
    // The screen and the InputBox below must point to the same DataGame, so that both work on one
    // player name.
    screen.dataGame = &DataGame::shared(w);
    // Follows the welcome label closely: the label spans -600 to -340 and the button starts at
    // -335.
    screen.EditButn = addButton(w, "EditButn", namePanel, {-290, 320}, {90, 44}, "Edit", kButtonColor,
                                engine::callIfAlive(screen, &RegesterUserScreen::EditNameHanlder));

    GameObject& box = addImage(w, "EnterNameBox", panel, {0, 40}, {640, 320}, Color::rgb(34, 56, 110));
    imageOf(box).sprite = art::image("card", engine::ShapeKind::Rect);
    addLabel(w, "Title", box, {0, 110}, {560, 50}, "Enter your name", 34.0f).bold = true;

    // A node without size that only carries the InputBox component; the visible field is the
    // separate image below.
    GameObject& nameBox = addNode(w, "InputBox", box, {0, 0}, {0, 0});
    auto& input = nameBox.addComponent<InputBox>();
    input.dataGame = &DataGame::shared(w);
    input.welcometext = welcome;

    GameObject& field = addImage(w, "ipText", box, {0, 30}, {560, 64}, Color::white());
    auto& inputField = field.addComponent<engine::InputField>();
    inputField.placeholder = "Your name";
    // As many letters as the box shows; a longer name is cut to 20 and ".." on screen anyway.
    inputField.characterLimit = 24;
    // The new text is ignored and the field itself is passed on for the handler to read. Both
    // objects are held by reference handles, and the InputBox is tested before use, so a change
    // that arrives after it is gone does nothing.
    inputField.onValueChanged = [ref = engine::Ref<InputBox>(input),
                                 f = engine::Ref<engine::InputField>(inputField)](const std::string&) {
        if (auto* i = ref.get()) i->onClickedInputBox(f.get());
    };
    input.ipText = field;

    auto& required = addLabel(w, "requiredText", box, {0, -30}, {480, 36}, "At least 3 letters, please", 22.0f,
                              Color{1, 0.7f, 0.7f, 1});
    // The InputBox gets the hint as a whole object, so it can be shown or hidden without touching
    // the text.
    input.requiredText = required.gameObject();
    // Continue and Later on one row, the same height, Later at the right.
    GameObject& proceed = addButton(w, "continueButn", box, {-90, -110}, {260, 64}, "Continue", kButtonColor,
                                    engine::callIfAlive(screen, &RegesterUserScreen::m_RegisterGamer));
    // Hidden at the start because no name has been typed yet; the InputBox holds the button and so
    // can bring it up.
    proceed.setActive(false);
    input.continueButn = proceed;
    // Stays visible from the start, so the player has a way on without a name. It spans 80 to 260
    // and Continue ends at 40, so the two do not touch.
    addButton(w, "RegisterLater", box, {170, -110}, {180, 64}, "Later", kButtonColor,
              engine::callIfAlive(screen, &RegesterUserScreen::RegisterLater));
}

}  // namespace game
