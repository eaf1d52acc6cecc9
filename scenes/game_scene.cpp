#include "scenes/game_scene.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/collider.hpp"
#include "match/BallBehaviour.hpp"
#include "match/BehindWicket.hpp"
#include "match/GameData.hpp"
#include "match/Hitter.hpp"
#include "match/Scorer.hpp"
#include "match/Stumps.hpp"
#include "scenes/art.hpp"
#include "scenes/autoplay.hpp"
#include "scenes/canvas/buttons.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/panels.hpp"
#include "scenes/canvas/text_plate.hpp"
#include "scenes/field.hpp"
#include "scenes/figures/bowler.hpp"
#include "scenes/figures/fielders.hpp"
#include "scenes/figures/runners.hpp"
#include "scenes/game_buttons.hpp"
#include "scenes/sounds.hpp"
#include "scenes/teams.hpp"
#include "scenes/templates/balls.hpp"
#include "scenes/templates/shapes.hpp"
#include "scenes/templates/timing.hpp"
#include "scenes/timing_feedback.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::Vec2;

constexpr Color kPanel{0.05f, 0.1f, 0.2f, 0.85f};
// Cards of the panels that cover the game: opaque, so nothing behind shows through.
constexpr Color kCard = Color::rgb(34, 56, 110);
constexpr Color kButton = Color::rgb(30, 110, 200);
constexpr Color kGold = Color::rgb(250, 200, 40);

// ---------------------------------------------------------------- the wickets

GameObject& makeStumps(engine::World& w) {
    auto& stumps = w.create("Stumps");
    stumps.localPosition = kStumpsPos;
    const float h = kStumpsSize.y;
    // The trigger is the lower part of the drawn stumps: a ball that carries to the keeper
    // clears the drawing too.
    const float drawn = 1.4f;
    const float top = -h / 2 + drawn;
    for (int i = 0; i < 3; ++i)
        art::addDrawing(w, "stump" + std::to_string(i + 1), &stumps,
                        art::image("stump", ShapeKind::Rect, Color::rgb(245, 235, 205)),
                        {-0.12f + 0.12f * i, top - drawn / 2}, {0.1f, drawn}, 20);
    art::addDrawing(w, "bails", &stumps, art::image("bail", ShapeKind::Rect, Color::rgb(245, 235, 205)),
                    {0, top + 0.03f}, {0.34f, 0.06f}, 21);

    auto standing = std::make_shared<engine::AnimationClip>();
    standing->name = "standing";
    standing->tracks = {{"bails", engine::AnimProperty::PositionY, {{0, top + 0.03f}}},
                        {"bails", engine::AnimProperty::Rotation, {{0, 0}}},
                        {"stump2", engine::AnimProperty::Rotation, {{0, 0}}}};
    auto broken = std::make_shared<engine::AnimationClip>();
    broken->name = "broken";
    broken->length = 0.4f;
    broken->tracks = {{"bails", engine::AnimProperty::PositionY, {{0, top + 0.03f}, {0.4f, top + 0.6f}}},
                      {"bails", engine::AnimProperty::Rotation, {{0, 0}, {0.4f, 120}}},
                      {"stump2", engine::AnimProperty::Rotation, {{0, 0}, {0.2f, 14}}}};
    auto& anim = stumps.addComponent<engine::Animator>();
    anim.states["standing"] = standing;
    anim.states["broken"] = broken;
    anim.defaultState = "standing";
    anim.defaultParameters["out"] = false;
    anim.transitions.push_back({"standing", "broken", {{"out", true}}, false});
    anim.transitions.push_back({"broken", "standing", {{"out", false}}, false});

    stumps.addComponent<engine::BoxCollider2D>().size = kStumpsSize;
    stumps.addComponent<engine::AudioSource>().clip = art::wicket();
    return stumps;
}

GameObject& makeKeeper(engine::World& w) {
    // The trigger covers everything behind the wicket, so no ball that passes the bat
    // can leave the field unsettled.
    auto& keeper = w.create("BehindWicket");
    keeper.localPosition = kKeeperZonePos;
    keeper.addComponent<engine::BoxCollider2D>().size = kKeeperZoneSize;
    return keeper;
}

// ---------------------------------------------------------------- the scoreboard and panels

struct Hud {
    GameObject* btn_hit;
    engine::Text *txt_score, *txt_wicket, *txt_balls, *txt_toWin, *txt_coins, *txt_lastWicketScore, *txt_teamName,
        *currWicket_score;
    engine::Image* img_teamLogo;
    OverDisplay scoreText_list;
    GameObject *scr1, *scr2, *scr3, *scr4, *scr6, *scrOut;
    GameObject *panel_gameOverTopMatch, *panel_gameOverteamSupport;
    GameObject *btnHome, *btnClose, *btnRestart;
    engine::Text* timingText;
};

GameObject& addPopup(engine::World& w, const char* name, GameObject& canvas, const char* text, Color color) {
    auto& o = addCard(w, name, canvas, {0, 110}, {360, 110}, Color{0, 0, 0, 0.45f});
    auto& t = addLabel(w, "Text", o, {0, 0}, {360, 110}, text, 72, color);
    t.bold = true;
    o.setActive(false);
    return o;
}

Hud buildHud(engine::World& w) {
    Hud h{};
    auto& canvas = makeCanvas(w, "Canvas", 0);

    // Scoreboard, top left: logo, side, score/wickets, overs. Each figure has room for
    // its widest value ("1234/", "10", "19.6") beside the next one.
    auto& board = addCard(w, "scoreboard", canvas, {-420, 300}, {420, 110}, Color::white(), "scoreboard", kPanel);
    auto& logo = addImage(w, "img_teamLogo", board, {-165, 0}, {76, 76}, Color::white(), ShapeKind::Circle);
    noRaycast(logo);
    h.img_teamLogo = &imageOf(logo);
    h.txt_teamName = &addLabel(w, "txt_teamName", board, {-5, 30}, {200, 36}, "", 24, kGold, engine::TextAlign::Left);
    h.txt_score =
        &addLabel(w, "txt_score", board, {-40, -18}, {130, 50}, "", 40, Color::white(), engine::TextAlign::Right);
    h.txt_wicket =
        &addLabel(w, "txt_wicket", board, {62, -18}, {74, 50}, "0", 40, Color::white(), engine::TextAlign::Left);
    addLabel(w, "oversCaption", board, {155, 30}, {100, 30}, "Overs", 22, Color::white());
    h.txt_balls = &addLabel(w, "txt_balls", board, {155, -18}, {100, 44}, "0.0", 34, Color::white());
    // The wicket scores on a tab under the board: the runs of this wicket in gold
    // ("Curr Wicket Score: N", kept by txt_lastWicketScore), the last wicket's under them.
    addCard(w, "scoreboardTab", canvas, {-420, 216}, {400, 62}, Color::white(), "scoreboard_tab", kPanel);
    h.txt_lastWicketScore =
        &addLabel(w, "txt_lastWicketScore", canvas, {-412, 230}, {364, 26}, "", 20, kGold, engine::TextAlign::Left);
    h.txt_lastWicketScore->bold = true;
    h.currWicket_score = &addLabel(w, "currWicket_score", canvas, {-412, 201}, {364, 26}, "", 18,
                                   Color::rgb(200, 212, 235), engine::TextAlign::Left);

    // Target, at the top between the banner's place (the in-game banner covers y 310..360)
    // and the boundary boards (y 240..260), over the stands, from the scoreboard to the
    // coins; coins, top right.
    // The crowd behind it is busy and bright: a dark plate under it while it has text.
    auto& toWinPlate = addPlateFor(w, canvas, {85, 288}, {600, 44}, kPanel);
    h.txt_toWin = &addLabel(w, "txt_toWin", canvas, {85, 288}, {580, 36}, "", 28, kGold);
    h.txt_toWin->bold = true;
    showPlateWhileText(toWinPlate, *h.txt_toWin);
    // The coins sit on a dark plate of their own: under them are the bright stands and
    // the white sightscreen.
    addCard(w, "coinPlate", canvas, {490, 320}, {224, 52}, kPanel);
    auto& coin = addImage(w, "coinIcon", canvas, {410, 320}, {40, 40}, Color::white(), ShapeKind::Circle);
    noRaycast(coin);
    imageOf(coin).sprite = art::image("coin", {{ShapeKind::Circle, {0, 0}, {1, 1}, kGold, {}}});
    h.txt_coins =
        &addLabel(w, "txt_coins", canvas, {480, 320}, {100, 44}, "0", 32, Color::white(), engine::TextAlign::Left);
    addButton(w, "btn_more_coins", canvas, {570, 320}, {44, 44}, "+", Color::rgb(40, 160, 70), {}, ShapeKind::Circle);
    addButton(w, "Pause", canvas, {600, 250}, {64, 64}, "II", kButton, {}, ShapeKind::Circle);
    addButton(w, "soundBtn", canvas, {520, 250}, {64, 64}, "S", kButton, {}, ShapeKind::Circle);

    // The over display: six balls, bottom centre.
    auto& over = addCard(w, "overDisplay", canvas, {0, -320}, {420, 64}, Color::white(), "over_bar", kPanel);
    for (int i = 0; i < 6; ++i) {
        auto& slot = addImage(w, "scoreText_list" + std::to_string(i + 1), over, {-175.0f + 70.0f * i, 0}, {54, 54},
                              Color::white(), ShapeKind::Circle);
        noRaycast(slot);
        addLabel(w, "Text", slot, {0, 0}, {54, 54}, "", 28, Color::black()).bold = true;
        slot.setActive(false);
        h.scoreText_list[static_cast<std::size_t>(i)] = slot.ref();
    }

    // The hit button, bottom right below the pitch: clear of the far stumps and the
    // bowler's feet.
    h.btn_hit = &addButton(
        w, "btn_hit", canvas, {548, -292}, {132, 132}, "HIT", Color::rgb(220, 60, 40),
        [] {
            if (auto* p = GameData::Player.get())
                if (auto* hitter = p->getComponent<Hitter>()) hitter->Hit();
        },
        ShapeKind::Circle);
    h.btn_hit->getComponentInChildren<engine::Text>()->fontSize = 40;

    // The timing word, over the batsman's head.
    h.timingText = &addLabel(w, "timingText", canvas, {-300, 95}, {320, 70}, "", 48, kGold);
    h.timingText->bold = true;
    h.timingText->gameObject().setActive(false);

    h.scr1 = &addPopup(w, "scr1", canvas, "1 RUN", Color::white());
    h.scr2 = &addPopup(w, "scr2", canvas, "2 RUNS", Color::white());
    h.scr3 = &addPopup(w, "scr3", canvas, "3 RUNS", Color::white());
    h.scr4 = &addPopup(w, "scr4", canvas, "FOUR!", kGold);
    h.scr6 = &addPopup(w, "scr6", canvas, "SIX!", kGold);
    h.scrOut = &addPopup(w, "scrOut", canvas, "OUT!", Color::rgb(255, 80, 60));

    // Pause panel (its buttons are handled by the in-game controller).
    auto& pause = addImage(w, "panel_pause", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.6f});
    // An opaque card under the title and buttons, so a pop-up behind does not show through.
    addCard(w, "card", pause, {0, 0}, {520, 500}, kCard);
    addLabel(w, "title", pause, {0, 150}, {600, 80}, "Paused", 60);
    addButton(w, "Resume", pause, {0, 20}, {300, 80}, "Resume", kButton);
    addButton(w, "GoToMainMenu", pause, {0, -90}, {300, 80}, "Home", kButton);
    pause.setActive(false);

    // Top-match result panel.
    auto& topOver = addImage(w, "panel_gameOverTopMatch", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.6f});
    auto& topPanel = addCard(w, "panel", topOver, {0, 0}, {620, 420}, kCard);
    addLabel(w, "Win", topPanel, {0, 120}, {560, 90}, "You Won!", 64, kGold).bold = true;
    addLabel(w, "Loose", topPanel, {0, 120}, {560, 90}, "You Lost", 64, Color::rgb(255, 90, 70)).bold = true;
    addLabel(w, "txt_innings", topPanel, {0, 55}, {580, 40}, "", 28, Color::white());
    addButton(w, "btn_next", topPanel, {0, -20}, {300, 80}, "Next Match", kButton);
    addButton(w, "btn_restart", topPanel, {0, -20}, {300, 80}, "Restart", kButton);
    auto& complete = addLabel(w, "txt_scheduleComplete", topPanel, {0, -20}, {580, 80},
                              "Schedule complete: every match won!", 30, kGold);
    complete.bold = true;
    complete.gameObject().setActive(false);
    addButton(w, "GoToMainMenu", topPanel, {0, -130}, {300, 80}, "Home", kButton);
    topOver.setActive(false);
    h.panel_gameOverTopMatch = &topOver;

    // Challenge game-over panel.
    auto& support = addImage(w, "panel_gameOverteamSupport", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.6f});
    auto& supportPanel = addCard(w, "panel", support, {0, 0}, {680, 420}, kCard);
    addLabel(w, "title", supportPanel, {0, 160}, {600, 80}, "Game Over", 60, Color::rgb(255, 90, 70)).bold = true;
    addLabel(w, "txt_innings", supportPanel, {0, 100}, {640, 40}, "", 28, Color::white());
    auto& pay = addButton(w, "PayCoins", supportPanel, {-150, 20}, {260, 90}, "Continue: 100 coins", kButton);
    pay.getComponentInChildren<engine::Text>()->fontSize = 22;
    // Covers the pay button when the balance is below the cost: it takes the click (a
    // button that does nothing), so the pay button under it does not run.
    addImage(w, "Disable", pay, {0, 0}, {260, 90}, Color{0.2f, 0.2f, 0.2f, 0.75f})
        .addComponent<engine::Button>()
        .interactable = false;
    auto& video = addButton(w, "WatchVideoAdd", supportPanel, {150, 20}, {260, 90}, "Continue: watch video", kButton);
    video.getComponentInChildren<engine::Text>()->fontSize = 22;
    h.btnHome =
        &addButton(w, "panel_gameOverteamSupport_btnHome", supportPanel, {-150, -130}, {240, 80}, "Home", kButton);
    h.btnRestart =
        &addButton(w, "panel_gameOverteamSupport_btnRestart", supportPanel, {150, -130}, {240, 80}, "Restart", kButton);
    h.btnClose =
        &addButton(w, "panel_gameOverteamSupport_btnClose", supportPanel, {0, -130}, {240, 80}, "Close", kButton);
    support.setActive(false);
    h.panel_gameOverteamSupport = &support;

    auto& loading = addLabel(w, "loadingText", canvas, {0, 0}, {400, 60}, "Loading...", 40);
    loading.gameObject().setActive(false);
    return h;
}

}  // namespace

void buildGameScene(engine::World& w) {
    w.camera().center = kViewCentre;
    w.camera().halfHeight = kViewHalfHeight;
    makeField(w);
    GameObject& stumpsObject = makeStumps(w);
    GameObject& keeperObject = makeKeeper(w);
    Hud hud = buildHud(w);

    // The match director.
    auto& directorObject = w.create("GameData");
    directorObject.addComponent<engine::AudioSource>();
    auto& director = directorObject.addComponent<GameData>();
    director.btn_hit = hud.btn_hit;
    director.panel_gameOverTopMatch = hud.panel_gameOverTopMatch;
    // Run points, index 1 is the one used. The ground is the plane of the screen, up is
    // further into the field: a single stops near cover, a two and a three in the deep
    // where a fielder runs to them, a four reaches the rope in the gap, a six lands in the
    // stands and a scoop flies over the keeper and away.
    director.run1 = {Vec2{-3.0f, -0.8f}, Vec2{-2.8f, 0.2f}, Vec2{-1.8f, -1.4f}};
    director.run2 = {Vec2{0.5f, 2.8f}, Vec2{1.4f, 2.4f}, Vec2{2.2f, 0.8f}};
    director.run3 = {Vec2{4.0f, 3.6f}, Vec2{5.4f, 3.4f}, Vec2{6.5f, 2.0f}};
    director.run4 = {Vec2{0.0f, 4.45f}, Vec2{5.2f, 4.45f}, Vec2{-1.0f, 4.45f}};
    director.run6 = {Vec2{-1.0f, 6.2f}, Vec2{3.0f, 6.2f}, Vec2{7.0f, 6.2f}};
    director.behindRun = {-12.5f, 2.6f};
    director.player_pos = kPlayerPos;
    director.txt_score = hud.txt_score;
    director.txt_toWin = hud.txt_toWin;
    director.txt_coins = hud.txt_coins;
    director.txt_lastWicketScore = hud.txt_lastWicketScore;
    director.txt_teamName = hud.txt_teamName;
    director.scoreText_list = hud.scoreText_list;
    director.img_teamLogo = hud.img_teamLogo;
    director.scr1 = hud.scr1;
    director.scr2 = hud.scr2;
    director.scr3 = hud.scr3;
    director.scr4 = hud.scr4;
    director.scr6 = hud.scr6;
    director.clip1 = art::batKnock();
    director.clip2 = art::cheer();
    applyTeams(director);

    // The bowler's end.
    auto& bowling = w.create("BallBehaviour").addComponent<BallBehaviour>();
    for (int c = 0; c < 8; ++c) {
        bowling.ballTemplates[static_cast<std::size_t>(c)] = makeBallTemplate(c);
        bowling.marker_pos[static_cast<std::size_t>(c)] = deliveries()[static_cast<std::size_t>(c)].markerX;
    }
    bowling.markerTemplate = makeMarker;
    bowling.stump_anim = stumpsObject.getComponent<engine::Animator>();
    bowling.panel_gameOver = hud.panel_gameOverTopMatch;
    bowling.txt_balls = hud.txt_balls;
    bowling.scoreText_list = hud.scoreText_list;

    // Run zones on the rope and beyond the stands: a four or a six ends there.
    for (auto [name, pos, size] : {std::tuple{"Scorer4", Vec2{5.2f, 4.45f}, Vec2{1.2f, 0.8f}},
                                   std::tuple{"Scorer6", Vec2{3.0f, 6.0f}, Vec2{1.2f, 0.8f}}}) {
        auto& zone = w.create(name);
        zone.localPosition = pos;
        zone.addComponent<engine::BoxCollider2D>().size = size;
        zone.addComponent<engine::AudioSource>().clip = art::cheer();
        auto& scorer = zone.addComponent<Scorer>();
        scorer.scr1 = hud.scr1;
        scorer.scr2 = hud.scr2;
        scorer.scr3 = hud.scr3;
        scorer.scr4 = hud.scr4;
        scorer.scr6 = hud.scr6;
    }

    auto& keeper = keeperObject.addComponent<BehindWicket>();
    keeper.scoreText_list = hud.scoreText_list;
    keeper.txt_toWin = hud.txt_toWin;

    auto& stumps = stumpsObject.addComponent<Stumps>();
    stumps.txt_wicket = hud.txt_wicket;
    stumps.txt_toWin = hud.txt_toWin;
    stumps.currWicket_score = hud.currWicket_score;
    stumps.panel_gameOverTopMatch = hud.panel_gameOverTopMatch;
    stumps.panel_gameOverteamSupport = hud.panel_gameOverteamSupport;
    stumps.panel_gameOverteamSupport_btnHome = hud.btnHome;
    stumps.panel_gameOverteamSupport_btnClose = hud.btnClose;
    stumps.panel_gameOverteamSupport_btnRestart = hud.btnRestart;
    stumps.btn_hit = hud.btn_hit;
    stumps.scrOut = hud.scrOut;
    stumps.scoreText_list = hud.scoreText_list;

    // The players round the batsman: bowler, non-striker, fielders and keeper.
    makeBowler(w, bowling);
    buildRunners(w, kPlayerPos);
    buildFielders(w, keeperObject);

    w.create("AutoPlay").addComponent<AutoPlay>();
    buildGameButtons(w);
    // After the autoplay bot, so that it sees a bot's press in the frame it is made.
    w.create("TimingFeedback").addComponent<TimingFeedback>().label = hud.timingText;
}

}  // namespace game
