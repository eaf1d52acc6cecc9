// The game itself in the window under Xvfb, driven through the automation port in this
// process (so the test can also look at where things are): the menu, a delivery in
// flight and the game-over panel, each as a PNG of the frame; and a tap at the hit
// button's place on screen swinging the bat.

#include <SDL.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "app/backend_factory.hpp"
#include "app/driver.hpp"
#include "engine/anim/animator.hpp"
#include "engine/backend/sdl/mixer_audio.hpp"
#include "engine/backend/sdl/sdl_backend.hpp"
#include "engine/render/letterbox.hpp"
#include "match/BallBehaviour.hpp"
#include "match/Hitter.hpp"
#include "match/Singleton.hpp"
#include "platform/services.hpp"
#include "scenes/figures/bowler.hpp"
#include "scenes/figures/fielders.hpp"
#include "scenes/install.hpp"
#include "scenes/teams.hpp"
#include "tests/support/driver_process.hpp"
#include "tests/window/window_fixture.hpp"

namespace {

using namespace window_test;
using engine::Vec2;
using Json = nlohmann::ordered_json;

constexpr int kTeam = 3;  // a league side with a kit of five distinct colours

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        server();
        platform::Options po;
        po.dataDir = data.path();
        po.forceNetwork = false;  // no leaderboard service in this test
        po.headless = false;
        po.logToStderr = false;
        if (config.empty()) {
            services = std::make_unique<platform::Services>(world, po);
        } else {
            platform::Config c;
            platform::Services::registerSettings(c);
            game::registerSettings(c);
            c.load(config);
            services = std::make_unique<platform::Services>(world, po, std::move(c));
        }
        game::install(world);
        app::Options options;
        backend = app::makeBackend(world, options);
        window = dynamic_cast<engine::SdlBackend*>(backend.get());
        ASSERT_NE(window, nullptr) << "no window opened on the test's X server";
        world.setRenderer([this](engine::World& w) { backend->render(w); });
        world.loadScene("MenuScene");
        driver = std::make_unique<app::Driver>(world, *backend);
    }
    void TearDown() override {
        world.setRenderer(nullptr);
        driver.reset();
        backend.reset();
        services.reset();
    }

    Json port(const std::string& line) {
        Json j = Json::parse(driver->execute(line));
        EXPECT_EQ(j.value("ok", false), true) << line << ": " << j.dump();
        return j;
    }
    std::string shot(const std::string& name) {
        std::string path = (data.path() / name).string();
        port("screenshot " + path);
        if (std::getenv("WINDOW_TEST_KEEP"))
            std::filesystem::copy_file(path, "/tmp/" + name, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // Runs frames until `done` holds, at most `seconds` of game time.
    template <class F>
    bool runUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            port("frames 1");
        }
        return done();
    }
    void startChallenge(int wickets) {
        port("frames 5");  // the menu makes the game state
        port("start challenge " + std::to_string(kTeam) + " " + std::to_string(wickets));
        ASSERT_TRUE(runUntil([&] { return world.activeScene() == "GameScene" && world.findWithTag("Player"); }, 3));
    }
    engine::GameObject* ballInFlight() {
        engine::GameObject* ball = world.findWithTag("Ball");
        return ball && engine::isOnScreen(*ball) ? ball : nullptr;
    }
    engine::Letterbox box() const { return window->letterbox(); }
    // A left click where a canvas point is on screen, then two frames.
    void clickAt(Vec2 canvasPoint) {
        Vec2 w = window->canvasToWindow(canvasPoint);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(window->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = static_cast<Sint32>(w.x);
        e.button.y = static_cast<Sint32>(w.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        port("frames 2");
    }
    // The pixel box of a UI object.
    struct PixelRect {
        int x0, y0, x1, y1;
    };
    PixelRect pixels(const engine::GameObject& o) const {
        engine::CanvasRect r = engine::canvasRect(o);
        Vec2 a = box().canvasToPixel({r.center.x - r.size.x / 2, r.center.y + r.size.y / 2});
        Vec2 b = box().canvasToPixel({r.center.x + r.size.x / 2, r.center.y - r.size.y / 2});
        return {int(a.x), int(a.y), int(b.x), int(b.y)};
    }
    // A card is opaque: its empty left margin shows the card's own colour alone, not what
    // lies behind it. The drawn card is shaded from top to bottom, so each row of the margin
    // is one shade of the card's colour.
    void expectOpaqueCard(const Png& png, const engine::GameObject& card) {
        engine::CanvasRect c = engine::canvasRect(card);
        Vec2 a = box().canvasToPixel({c.center.x - c.size.x / 2 + 14, c.center.y + 80});
        Vec2 b = box().canvasToPixel({c.center.x - c.size.x / 2 + 40, c.center.y - 80});
        int x0 = int(a.x), y0 = int(a.y), x1 = int(b.x), y1 = int(b.y);
        engine::Color tint = card.getComponent<engine::Image>()->color;
        EXPECT_EQ(tint.a, 1.0f) << card.name() << " is tinted see-through";
        for (int y = y0; y < y1; ++y) {
            Rgb first = png.at(x0, y);
            ASSERT_EQ(png.count(x0, y, x1, y + 1, first, 2), x1 - x0) << "something shows through the card, row " << y;
            float k = static_cast<float>(first.b) / (tint.b * 255.0f);
            EXPECT_NEAR(first.r, tint.r * 255.0f * k, 3.0f) << "row " << y << " is not a shade of the card";
            EXPECT_NEAR(first.g, tint.g * 255.0f * k, 3.0f) << "row " << y << " is not a shade of the card";
        }
    }
    // A label is drawn: pixels standing out from the background inside its box, but not
    // a filled box.
    void expectTextDrawn(const Png& png, const engine::GameObject& o) {
        auto* text = o.getComponent<engine::Text>();
        ASSERT_NE(text, nullptr) << o.name();
        ASSERT_FALSE(text->text.empty()) << o.name();
        PixelRect r = pixels(o);
        int area = (r.x1 - r.x0) * (r.y1 - r.y0);
        int inked = png.ink(r.x0, r.y0, r.x1, r.y1);
        EXPECT_GT(inked, 15) << "no text drawn for " << o.path() << " \"" << text->text << "\" in " << r.x0 << ","
                             << r.y0 << " to " << r.x1 << "," << r.y1;
        EXPECT_LT(inked, area * 3 / 4) << o.name() << " is a block, not text";
    }

    support_test::TempDir data{"window-game"};
    Json config;  // settings overrides for the services; none when empty
    engine::World world{7};
    std::unique_ptr<platform::Services> services;
    std::unique_ptr<engine::Backend> backend;
    engine::SdlBackend* window = nullptr;
    std::unique_ptr<app::Driver> driver;
};

TEST_F(GameWindow, MenuFrameShowsTheMenuWithItsText) {
    port("frames 20");
    Png png(shot("menu.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 1280);
    EXPECT_GT(png.distinctColours(), 20) << "a flat frame";
    // The first run asks for a name: its panel and title are on top.
    engine::GameObject* panel = world.findWithTag("UserNamePanel");
    ASSERT_NE(panel, nullptr);
    int labels = 0;
    for (auto* t : panel->getComponentsInChildren<engine::Text>())
        if (!t->text.empty() && engine::isOnScreen(t->gameObject()) && t->text.size() > 8) {
            expectTextDrawn(png, t->gameObject());
            ++labels;
        }
    EXPECT_GT(labels, 0);
    // And the menu's tune is playing on the (dummy) sound device.
    ASSERT_NE(window->audio(), nullptr);
    EXPECT_GE(window->audio()->playingChannels(), 1);
}

TEST_F(GameWindow, TeamBadgesShowTheirCodesInTheSmallestWindow) {
    // 640 x 360, the least the letterboxing allows: the art is drawn again for it.
    SDL_SetWindowSize(window->window(), 640, 360);
    port("frames 15");
    port("tap RegisterLater");
    port("tap OpenModeSelection");
    port("frames 40");
    port("tap obj_mode1");
    port("frames 40");
    Png png(shot("badges.png"));
    ASSERT_TRUE(png.ok());
    ASSERT_EQ(png.width(), 640);
    for (int team = 1; team <= 8; ++team) {
        engine::GameObject* button = world.findByName("Team" + std::to_string(team));
        engine::GameObject* logo = button ? button->find("logo") : nullptr;
        ASSERT_NE(logo, nullptr) << team;
        // The middle of the badge's ribbon: the code's letters stand out from the dark band.
        PixelRect r = pixels(*logo);
        int cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        int hw = (r.x1 - r.x0) * 3 / 10, hh = std::max(2, (r.y1 - r.y0) * 4 / 100);
        EXPECT_GT(png.ink(cx - hw, cy - hh, cx + hw, cy + hh, 60), 6) << "no code on the badge of team " << team;
    }
}

// The software renderer draws each frame only where it changed; through the menus'
// pop-ins, a resize and deliveries with fielders walking in, what the window holds is
// every time what drawing the frame whole gives.
TEST_F(GameWindow, FramesDrawnWhereTheyChangedAreTheFramesDrawnWhole) {
    int checked = 0, partial = 0;
    auto check = [&](const std::string& step, int frames) {
        for (int i = 0; i < frames; ++i) {
            port("frames 1");
            if (window->lastFramePixelsDrawn() < window->lastFramePixelsShown() ||
                window->lastFramePixelsDrawn() < 1280 * 720)
                ++partial;
            if (i % 2 == 0) continue;
            ASSERT_EQ(window->pixelsOffWholeDrawing(world), 0) << step << ", frame " << i;
            ++checked;
        }
    };
    check("the menu", 30);
    port("tap RegisterLater");
    check("the name box gone", 10);
    port("tap OpenModeSelection");
    check("the mode screen", 40);
    SDL_SetWindowSize(window->window(), 1000, 720);  // bars at the sides
    check("a wider window", 20);
    SDL_SetWindowSize(window->window(), 1280, 720);
    port("autoplay on");
    startChallenge(5);
    check("deliveries", 240);
    EXPECT_GT(checked, 150);
    EXPECT_GT(partial, 250) << "frames were drawn whole: the comparison checked nothing partial";
}

#ifdef CRICKET_LEADERBOARD_BIN
// The same check through a whole sitting, with the reference leaderboard service on
// loopback: the settings panel and the board buttons sliding, the three boards online
// and the alert offline, both exit dialogs, a challenge with a rewarded video, pause,
// wickets and every game-over choice, and a top match won and one lost.
class GameSitting : public GameWindow {
protected:
    void SetUp() override {
        service = std::make_unique<support_test::DriverProcess>(
            CRICKET_LEADERBOARD_BIN, std::vector<std::string>{"--listen", "127.0.0.1:0", "--store",
                                                              "sqlite:" + (data.path() / "lb.db").string()});
        const std::string base = "http://127.0.0.1:" + service->readLine(std::chrono::seconds(20));
        config = {{"LeaderBoardManager",
                   {{"link_update_score", base + "/update_score"},
                    {"link_get_leaderboard", base + "/get_leaderboard"},
                    {"link_update_score_CWC", base + "/update_score_cwc"},
                    {"link_get_leaderboard_CWC", base + "/get_leaderboard_cwc"},
                    {"link_update_score_personal", base + "/update_score_personal"},
                    {"link_get_leaderboard_personal", base + "/get_leaderboard_personal"}}},
                  {"RegesterUserScreen", {{"link_register_user", base + "/register"}}},
                  {"VideoAdNetwork", {{"videoSeconds", 0.5}}}};
        // A registered player.
        std::ofstream(data.path() / "prefs.json") << R"({"P_REGISTEREDUSER":1,"m_pname":"tester"})";
        GameWindow::SetUp();
    }

    // Runs `frames` frames, comparing every `every`th with the frame drawn whole.
    void check(const std::string& step, int frames, int every = 2) {
        for (int i = 1; i <= frames; ++i) {
            port("frames 1");
            if (window->lastFramePixelsDrawn() < 1280 * 720) ++partial;
            if (i % every != 0 && i != frames) continue;
            ASSERT_EQ(window->pixelsOffWholeDrawing(world), 0) << step << ", frame " << i;
            ++checked;
        }
    }
    void tapThen(const std::string& name, int frames) {
        port("tap " + name);
        check("after " + name, frames, 3);
    }
    bool onScreen(const std::string& name) { return port("find " + name)["on_screen"] == true; }
    // Frames (checked every `every`th) until `done`, at most `seconds` of game time.
    template <class F>
    void checkUntil(const std::string& step, F done, double seconds, int every = 4) {
        for (int i = 0; i < static_cast<int>(seconds * 60 / every) && !done(); ++i) {
            check(step, every, every);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(done()) << step << ": not within " << seconds << " s";
    }
    void dismissDialogs() {
        while (!port("dialog")["dialog"].is_null()) port("answer dismiss");
    }

    std::unique_ptr<support_test::DriverProcess> service;
    int checked = 0, partial = 0;
};

TEST_F(GameSitting, AWholeSittingDrawnWhereItChangedIsTheSittingDrawnWhole) {
    auto s = []() -> game::Singleton& { return *game::Singleton::instance; };  // made by the menu
    port("network online");
    check("the menu", 6);
    // The menu's panels and boards.
    tapThen("OpenSettings", 24);
    tapThen("CloseSettings", 24);
    for (const std::string board : {"btn_ipl", "btn_cwc", "btn_personal"}) {
        tapThen("MoveButtonWithAnimation", 18);
        tapThen(board, 4);
        const std::string panel = board == "btn_ipl"   ? "LeaderBoardPanel"
                                  : board == "btn_cwc" ? "CWC_LeaderboardPanel"
                                                       : "Personal_LeaderboardPanel";
        ASSERT_TRUE(onScreen(panel)) << board;
        checkUntil(
            panel + " filled in", [&] { return port("text " + panel + "/Row1")["text"] != ""; }, 3, 3);
        check(panel, 6, 3);
        tapThen(panel + "/btnClose", 4);
        dismissDialogs();  // the rate-us prompt's chance
        check(panel + " closed", 3);
    }
    port("network offline");
    tapThen("MoveButtonWithAnimation", 18);
    tapThen("btn_ipl", 4);
    EXPECT_EQ(port("dialog")["dialog"]["title"], "No Internet Connection");
    port("answer dismiss");
    check("the alert answered", 4);
    for (const std::string network : {"online", "offline"}) {
        port("network " + network);
        tapThen("ExitClickButton", 8);
        const bool picture = onScreen("UIExitWithImagePanel");
        EXPECT_EQ(picture, network == "online");
        tapThen(picture ? "ExitCloseButton" : "ExitWithOutImageCloseButton", 8);
    }

    // A challenge of one wicket: run pop-ups and the timing word, more coins from a
    // rewarded video, pause, and the wicket falling, bought back by a video.
    port("autoplay on");
    tapThen("OpenModeSelection", 12);
    tapThen("obj_mode1", 12);
    tapThen("Team" + std::to_string(kTeam), 3);
    tapThen("btn_ipl_next", 6);
    tapThen("OpenWicket1", 3);
    checkUntil(
        "the game scene loaded", [&] { return world.activeScene() == "GameScene"; }, 5);
    checkUntil(
        "a contact", [&] { return game::BallBehaviour::hitBall.get() != nullptr; }, 12, 12);
    check("the struck ball, its run pop-up and the timing word", 60, 3);
    tapThen("btn_more_coins", 6);
    tapThen("btn_watch_video_coins", 3);
    checkUntil(
        "the rewarded video", [&] { return port("video")["showing"] == false; }, 5);
    tapThen("CloseMoreCoins", 6);
    tapThen("Pause", 6);
    tapThen("Resume", 6);
    port("autoplay off");
    auto gameOver = [&] { return onScreen("panel_gameOverteamSupport"); };
    checkUntil("a wicket falling", gameOver, 60, 24);
    check("the game-over panel", 12, 3);
    tapThen("WatchVideoAdd", 3);
    checkUntil(
        "the video, then play", [&] { return !gameOver() && port("video")["showing"] == false; }, 5);
    tapThen("Pause", 3);
    tapThen("GoToMainMenu", 3);
    checkUntil(
        "the menu loaded", [&] { return world.activeScene() == "MenuScene"; }, 5);
    check("the menu again", 12, 3);

    // The first top match won (the target one run away), then the next one lost (no
    // balls left), and played again.
    tapThen("OpenModeSelection", 6);
    tapThen("obj_mode4", 6);
    tapThen("TopMatchEntry1", 6);
    tapThen("PlayMatch", 3);
    checkUntil(
        "the top match loaded", [&] { return world.activeScene() == "GameScene" && s().isThisTopMatch; }, 5);
    port("frames 5");
    s().target_score = s().score + 1;
    port("autoplay on");
    checkUntil(
        "the match won", [&] { return onScreen("btn_next"); }, 20, 12);
    check("You Won!", 12, 3);
    tapThen("btn_next", 3);
    checkUntil(
        "the next match's detail", [&] { return onScreen("PlayMatch"); }, 5);
    tapThen("PlayMatch", 3);
    checkUntil(
        "the next match loaded", [&] { return world.activeScene() == "GameScene" && s().isThisTopMatch; }, 5);
    port("autoplay off");
    port("frames 5");
    s().balls_left = 0;
    checkUntil(
        "the match lost", [&] { return onScreen("btn_restart"); }, 20, 6);
    check("You Lost", 12, 3);
    tapThen("btn_restart", 3);
    checkUntil(
        "the match again", [&] { return world.activeScene() == "GameScene" && !onScreen("btn_restart"); }, 5);
    check("the match again", 12, 3);
    EXPECT_GT(checked, 200);
    EXPECT_GT(partial, checked) << "frames were drawn whole: the comparison checked nothing partial";
}
#endif

TEST_F(GameWindow, DeliveryInFlightShowsTheBatsmanInHisSidesKit) {
    port("network offline");
    startChallenge(5);
    ASSERT_TRUE(runUntil([&] { return ballInFlight() != nullptr; }, 8)) << "no delivery came";
    port("frames 6");  // well on its way
    engine::GameObject* ball = ballInFlight();
    ASSERT_NE(ball, nullptr);
    Png png(shot("delivery.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_GT(png.distinctColours(), 20) << "a flat frame";

    // Every kit colour of the side shows on the batsman.
    engine::GameObject* player = world.findWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto renderers = player->getComponentsInChildren<engine::SpriteRenderer>();
    ASSERT_GE(renderers.size(), 7u);
    const auto& kit = game::teams()[kTeam - 1].kit;
    Vec2 at = box().worldToPixel(world.camera(), player->position());
    float unit = box().pixelsPerUnit(world.camera());
    for (std::size_t j = 0; j < kit.size(); ++j) {
        SCOPED_TRACE("kit colour " + std::to_string(j));
        EXPECT_EQ(renderers[j + 2]->color, kit[j]);
        EXPECT_GT(png.count(int(at.x - 3 * unit), int(at.y - 4 * unit), int(at.x + 3 * unit), int(at.y + 4 * unit),
                            rgbOf(kit[j]), 10),
                  10);
    }
    // The ball where the world says it is.
    auto* ballRenderer = ball->getComponentInChildren<engine::SpriteRenderer>();
    ASSERT_NE(ballRenderer, nullptr);
    Vec2 b = box().worldToPixel(world.camera(), ball->position());
    EXPECT_GT(png.count(int(b.x) - 6, int(b.y) - 6, int(b.x) + 6, int(b.y) + 6, rgbOf(ballRenderer->color), 30), 10);
    // The score label's text.
    engine::GameObject* score = world.findByName("txt_score");
    ASSERT_NE(score, nullptr);
    expectTextDrawn(png, *score);
}

// The white figures at the top right (the coin balance) stand over the stands and the
// sightscreen: they need a dark ground of their own to be read.
TEST_F(GameWindow, TheCoinBalanceReadsOnADarkGround) {
    port("network offline");
    startChallenge(5);
    port("frames 30");
    Png png(shot("coins.png"));
    ASSERT_TRUE(png.ok());
    engine::GameObject* coins = world.findByName("txt_coins");
    ASSERT_NE(coins, nullptr);
    PixelRect r = pixels(*coins);
    int area = (r.x1 - r.x0) * (r.y1 - r.y0);
    int light = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            Rgb c = png.at(x, y);
            if ((c.r * 299 + c.g * 587 + c.b * 114) / 1000 > 200) ++light;
        }
    // The glyph "0" alone is far below a tenth of the label's box.
    EXPECT_LT(light, area / 10) << light << " of " << area << " pixels behind \""
                                << coins->getComponent<engine::Text>()->text << "\" are near white";
    expectTextDrawn(png, *coins);
}

// The chase's "need N runs in M" sits over the bright, busy crowd: it reads on a dark
// plate of its own, which shows only while there is a chase to tell.
TEST_F(GameWindow, TheChaseLineReadsOnADarkPlate) {
    port("network offline");
    startChallenge(5);
    port("frames 30");
    engine::GameObject* plate = world.findByName("textPlate", true);
    ASSERT_NE(plate, nullptr);
    EXPECT_FALSE(plate->activeInHierarchy()) << "a bare plate with no chase to tell";

    port("start top 1");
    port("frames 30");
    engine::GameObject* line = world.findByName("txt_toWin");
    ASSERT_NE(line, nullptr);
    ASSERT_FALSE(line->getComponent<engine::Text>()->text.empty());
    Png png(shot("chase.png"));
    ASSERT_TRUE(png.ok());
    PixelRect r = pixels(*line);
    int area = (r.x1 - r.x0) * (r.y1 - r.y0), bright = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            Rgb c = png.at(x, y);
            bool gold = std::abs(c.r - 250) + std::abs(c.g - 200) + std::abs(c.b - 40) < 120;
            if (!gold && (c.r * 299 + c.g * 587 + c.b * 114) / 1000 > 90) ++bright;
        }
    EXPECT_LT(bright, area / 20) << bright << " of " << area << " pixels behind the chase line are bright";
    expectTextDrawn(png, *line);
}

TEST_F(GameWindow, GameOverPanelIsDrawnWhenTheWicketsAreGone) {
    port("network offline");
    port("autoplay off");
    startChallenge(1);
    auto panelUp = [&] {
        engine::GameObject* p = world.findByName("panel_gameOverteamSupport");
        return p && engine::isOnScreen(*p);
    };
    ASSERT_TRUE(runUntil(panelUp, 60)) << "no game over after a minute of missed balls";
    port("frames 30");
    Png png(shot("gameover.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_GT(png.distinctColours(), 10) << "a flat frame";
    engine::GameObject* panel = world.findByName("panel_gameOverteamSupport");
    int drawn = 0;
    for (auto* t : panel->getComponentsInChildren<engine::Text>())
        if (!t->text.empty() && engine::isOnScreen(t->gameObject())) {
            expectTextDrawn(png, t->gameObject());
            ++drawn;
        }
    EXPECT_GE(drawn, 2) << "the panel's labels and buttons";

    expectOpaqueCard(png, *panel->find("panel"));
}

TEST_F(GameWindow, TheExitDialogsCardsHideTheMenuBehindThem) {
    port("frames 15");
    for (const char* network : {"online", "offline"}) {  // with the ad's picture, and without
        SCOPED_TRACE(network);
        engine::GameObject* later = world.findByName("RegisterLater");
        if (later && engine::isOnScreen(*later)) port("tap RegisterLater");  // the name box
        port(std::string("network ") + network);
        port("frames 2");
        port("tap ExitClickButton");
        port("frames 10");
        engine::GameObject* dialog = nullptr;
        for (const char* name : {"UIExitWithImagePanel", "UIExitWithOutImagePanel"}) {
            engine::GameObject* p = world.findByName(name);
            if (p && engine::isOnScreen(*p)) dialog = p->find("dialog");
        }
        ASSERT_NE(dialog, nullptr) << "no exit dialog showed";
        Png png(shot(std::string("exit-") + network + ".png"));
        ASSERT_TRUE(png.ok());
        expectOpaqueCard(png, *dialog);
        port("press Cancel");  // Stay
        port("frames 10");
    }
}

TEST_F(GameWindow, TapOnTheHitButtonSwingsTheBat) {
    port("network offline");
    port("autoplay off");
    startChallenge(5);
    ASSERT_TRUE(runUntil([&] { return ballInFlight() != nullptr; }, 8));
    auto* hitter = world.findObjectOfType<game::Hitter>();
    ASSERT_NE(hitter, nullptr);
    engine::Animator* anim = hitter->player_anim.get();
    ASSERT_NE(anim, nullptr);
    std::string before = anim->currentState();
    engine::GameObject* button = world.findByName("btn_hit");
    ASSERT_NE(button, nullptr);
    // A real click from the X server at the button's place on screen.
    Vec2 w = window->canvasToWindow(engine::canvasRect(*button).center);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window->window(), &wx, &wy);
    if (!xServerClick(wx + int(w.x), wy + int(w.y))) FAIL() << "libXtst.so.6 is missing: run scripts/setup";
    auto swung = [&] { return port("state")["Singleton"]["hit"] == true; };
    for (int i = 0; i < 100 && !swung(); ++i) {
        SDL_Delay(5);
        port("frames 1");
    }
    port("frames 3");
    EXPECT_EQ(port("state")["Singleton"]["hit"], true);
    EXPECT_NE(anim->currentState(), before) << "the batsman did not swing";
}

TEST_F(GameWindow, EscapePausesAndResumesThePlay) {
    port("network offline");
    startChallenge(5);
    auto escape = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_ESCAPE;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        port("frames 2");
    };
    auto paused = [&] {
        engine::GameObject* p = world.findByName("panel_pause");
        return p && engine::isOnScreen(*p);
    };
    ASSERT_FALSE(paused());
    escape();
    EXPECT_TRUE(paused());
    EXPECT_EQ(world.timeScale(), 0.0);
    escape();
    EXPECT_FALSE(paused());
    EXPECT_EQ(world.timeScale(), 1.0);
}

TEST_F(GameWindow, ATapOnTheDialogsButtonAnswersItAndNothingUnderItTakesTaps) {
    port("frames 5");
    int answered = 0;
    platform::AlertDialog alert;
    alert.title = "Test";
    alert.message = "A question";
    alert.action = "Fine";
    alert.onAction = [&] { ++answered; };
    services->dialogs().showAlert(alert);
    port("frames 2");
    clickAt({500, 300});  // outside the dialog: swallowed
    EXPECT_NE(services->dialogs().current(), nullptr);
    EXPECT_EQ(answered, 0);
    clickAt({0, -115});  // its one button
    EXPECT_EQ(services->dialogs().current(), nullptr);
    EXPECT_EQ(answered, 1);
}

TEST_F(GameWindow, AShownInterstitialClosesWithItsCloseButton) {
    port("frames 5");
    auto ad = services->localDisplayAds().createInterstitial("test-unit", {});
    ad->load({});
    port("frames 3");
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    port("frames 3");
    ASSERT_TRUE(services->localDisplayAds().interstitialShowing());
    Png png(shot("interstitial.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_GT(png.ink(200, 200, 1080, 400), 500) << "the placeholder's label";
    clickAt({560, 310});  // its Close button, top right
    EXPECT_FALSE(services->localDisplayAds().interstitialShowing());
}

TEST_F(GameWindow, SharedTextGoesToTheClipboardWithANote) {
    port("frames 5");
    services->share().shareText("I scored 42 in a wicket challenge");
    port("frames 2");
    char* clip = SDL_GetClipboardText();
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip, "I scored 42 in a wicket challenge");
    SDL_free(clip);
    Png png(shot("shared.png"));
    ASSERT_TRUE(png.ok());
    Vec2 note = box().canvasToPixel({0, -300});
    EXPECT_GT(png.ink(int(note.x) - 440, int(note.y) - 25, int(note.x) + 440, int(note.y) + 25), 300);
}

TEST_F(GameWindow, ClosingTheWindowEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app::Options options;
    EXPECT_EQ(app::runWindowLoop(world, *backend, *driver, options), 0);
    EXPECT_EQ(window->framesDrawn(), 0u) << "the close came before the first frame";
}

}  // namespace

namespace {

using window_test::Png;

// The pixel box of a world renderer.
struct Box {
    int x0, y0, x1, y1;
};

class GamePlayers : public GameWindow {
protected:
    Box boxOf(const engine::GameObject& o) {
        auto* r = o.getComponent<engine::SpriteRenderer>();
        Vec2 size = r ? Vec2{r->size.x * o.lossyScale().x, r->size.y * o.lossyScale().y} : Vec2{1, 1};
        Vec2 a = box().worldToPixel(world.camera(), o.position() - size * 0.5f);
        Vec2 b = box().worldToPixel(world.camera(), o.position() + size * 0.5f);
        return {int(a.x), int(b.y), int(b.x), int(a.y)};
    }
    int countIn(const Png& png, Box b, engine::Color c, int tolerance = 12) {
        return png.count(b.x0, b.y0, b.x1, b.y1, rgbOf(c), tolerance);
    }
    // Pixels of the ball's red within `r` pixels of a world point.
    int ballPixelsAt(const Png& png, Vec2 world_, int r = 7) {
        Vec2 p = box().worldToPixel(world.camera(), world_);
        return png.count(int(p.x) - r, int(p.y) - r, int(p.x) + r, int(p.y) + r, {196, 28, 40}, 40);
    }
    float rightEdge() { return world.camera().center.x + world.camera().halfHeight * world.camera().aspect; }

    const engine::Color kFieldingShirt = engine::Color::rgb(22, 104, 70);
};

TEST_F(GamePlayers, TheBowlerRunsInWithTheBallInHisHandUntilHeLetsItGo) {
    port("network offline");
    port("autoplay off");
    startChallenge(5);
    auto* bowler = world.findObjectOfType<game::Bowler>();
    ASSERT_NE(bowler, nullptr);
    bool sawRunUp = false, sawStride = false;
    int framesBefore = 0;
    for (int i = 0; i < 60 * 8 && !world.findWithTag("Ball"); ++i) {
        port("frames 1");
        if (world.findWithTag("Ball")) break;
        double s = bowler->sinceRelease();
        if (std::isnan(s)) continue;
        ++framesBefore;
        const std::string& frame = bowler->frameName();
        SCOPED_TRACE(frame + " at " + std::to_string(s) + " s");
        EXPECT_TRUE(bowler->holdsBall()) << "the ball left his hand before the release";
        Box b = boxOf(bowler->gameObject());
        // The last strides of his run-up, before he bounds into the delivery.
        if (!sawRunUp && frame.rfind("bowler_run", 0) == 0 && s > -0.5) {
            Png png(shot("runup.png"));
            ASSERT_TRUE(png.ok());
            EXPECT_GT(countIn(png, b, kFieldingShirt), 200) << "the bowler is not on screen in his run-up";
            sawRunUp = true;
        }
        // The delivery stride, his bowling arm back with the ball.
        if (!sawStride && frame == "bowler_stride" && s > -0.06) {
            Png png(shot("stride.png"));
            ASSERT_TRUE(png.ok());
            EXPECT_GT(countIn(png, b, kFieldingShirt), 500);
            EXPECT_GT(ballPixelsAt(png, bowler->handPosition() + Vec2{0, 0.09f}), 20) << "no ball in his hand";
            sawStride = true;
        }
    }
    EXPECT_TRUE(sawRunUp);
    EXPECT_TRUE(sawStride);
    EXPECT_GT(framesBefore, 30) << "the run-up is longer than that";
    // The frame the ball comes out: it is at his hand, and he has let it go.
    engine::GameObject* ball = world.findWithTag("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(bowler->frameName(), "bowler_release");
    EXPECT_FALSE(bowler->holdsBall());
    EXPECT_LT(Vec2::distance(ball->position(), bowler->handPosition()), 0.05f);
    Png png(shot("release.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_GT(ballPixelsAt(png, ball->position()), 20) << "the released ball is not drawn at his hand";
}

TEST_F(GamePlayers, FieldersKeeperAndNonStrikerTakeTheField) {
    port("network offline");
    startChallenge(5);
    port("frames 30");
    Png png(shot("field.png"));
    ASSERT_TRUE(png.ok());
    int fielders = 0;
    for (auto& o : world.objects()) {
        if (!o->getComponent<game::Fielder>() || !engine::isOnScreen(*o)) continue;
        ++fielders;
        EXPECT_GT(countIn(png, boxOf(*o), kFieldingShirt), 60) << o->name() << " is not drawn";
    }
    EXPECT_GE(fielders, 5);
    engine::GameObject* keeper = world.findByName("keeper");
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(engine::isOnScreen(*keeper));
    EXPECT_GT(countIn(png, boxOf(*keeper), kFieldingShirt), 150) << "no keeper behind the stumps";
    // The non-striker wears the batting side's shirt.
    engine::GameObject* nonStriker = world.findByName("nonStriker");
    ASSERT_NE(nonStriker, nullptr);
    EXPECT_TRUE(engine::isOnScreen(*nonStriker));
    engine::GameObject* shirt = nonStriker->find("shirt");
    ASSERT_NE(shirt, nullptr);
    EXPECT_EQ(shirt->getComponent<engine::SpriteRenderer>()->color, game::teams()[kTeam - 1].kit[1]);
    EXPECT_GT(countIn(png, boxOf(*shirt), game::teams()[kTeam - 1].kit[1], 10), 150);
}

TEST_F(GamePlayers, ASixFliesOverTheRopeWithItsShadowBelowIt) {
    port("network offline");
    port("autoplay on");
    startChallenge(5);
    auto& s = *game::Singleton::instance;
    constexpr float kRope = 4.45f;
    bool six = false;
    Vec2 lastBall, lastShadow;
    float widest = 0;
    for (int delivery = 0; delivery < 15 && !six; ++delivery) {
        // A helicopter swing's flag makes the next contact a four or a six.
        ASSERT_TRUE(runUntil(
            [&] {
                if (!s.shotMoving) s.helicopter_shot = true;
                return game::BallBehaviour::hitBall.get() != nullptr;
            },
            12))
            << "no contact";
        if (s.shot_score != 6) {
            ASSERT_TRUE(runUntil([&] { return game::BallBehaviour::hitBall.get() == nullptr; }, 5));
            continue;
        }
        six = true;
        while (engine::GameObject* ball = game::BallBehaviour::hitBall.get()) {
            engine::GameObject* shadow = ball->find("shadow");
            ASSERT_NE(shadow, nullptr);
            lastBall = ball->position();
            lastShadow = shadow->position();
            float apart = Vec2::distance(lastBall, lastShadow);
            if (apart > widest && lastShadow.y < kRope - 0.5f) {
                // High over the grass: the ball and its shadow on the ground, drawn apart.
                widest = apart;
                Png png(shot("six.png"));
                ASSERT_TRUE(png.ok());
                EXPECT_GT(ballPixelsAt(png, lastBall), 20);
                Vec2 p = box().worldToPixel(world.camera(), lastShadow);
                EXPECT_GT(png.ink(int(p.x) - 14, int(p.y) - 5, int(p.x) + 14, int(p.y) + 5, 12), 20) << "no shadow";
                EXPECT_LT(ballPixelsAt(png, lastShadow), 5);
            }
            port("frames 1");
        }
    }
    ASSERT_TRUE(six) << "no six in 15 helicopter contacts";
    EXPECT_GT(widest, 1.5f) << "the shadow never left the ball";
    // The flight ended beyond the rope, the ball still above its shadow.
    EXPECT_GT(lastBall.y, kRope);
    EXPECT_GT(lastShadow.y, kRope);
    EXPECT_GT(lastBall.y - lastShadow.y, 0.3f);
}

TEST_F(GamePlayers, TheTimingWordShowsAtContact) {
    port("network offline");
    port("autoplay on");
    startChallenge(5);
    ASSERT_TRUE(runUntil([&] { return game::BallBehaviour::hitBall.get() != nullptr; }, 12)) << "no contact";
    port("frames 1");
    engine::GameObject* word = world.findByName("timingText");
    ASSERT_NE(word, nullptr);
    ASSERT_TRUE(engine::isOnScreen(*word));
    // The bot presses at the right moment.
    EXPECT_EQ(word->getComponent<engine::Text>()->text, "Perfect");
    Png png(shot("contact.png"));
    ASSERT_TRUE(png.ok());
    expectTextDrawn(png, *word);
}

}  // namespace
