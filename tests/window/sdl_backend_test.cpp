/*
 * Drives an SdlBackend with an open window by pushing SDL events into the queue, then checks what
 * the scene, the input buttons and saved screenshots show. The Window fixture builds the backend,
 * the test scene and a ButtonProbe and starts drawing; its helpers turn canvas points into window
 * events. Pushed events are handled when a frame, or pumpEvents itself, takes them from the queue,
 * so tests push first, run frames and then look. Counters such as the scene's clicks run on
 * through a test, so a check compares the total so far.
 */
#include "engine/backend/sdl/sdl_backend.hpp"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "engine/render/letterbox.hpp"
#include "engine/world.hpp"
#include "tests/window/backend_fixture.hpp"
#include "tests/window/test_scene.hpp"
#include "tests/window/window_fixture.hpp"

namespace {

using namespace window_test;
using engine::Vec2;

const Rgb kBlack{0, 0, 0};
const Rgb kHalfBall{110, 10, 10};  // the ball under a half-black veil

// Records the input buttons seen in physics steps and frames.
class ButtonProbe : public engine::Component {
public:
    // Frontfoot is counted in physics steps and Cancel in frames; a press must be seen once in its
    // own loop, or the totals come out too high.
    int frontfoot = 0, cancel = 0;
    void fixedUpdate() override {
        if (world().input().getButtonDown("Frontfoot")) ++frontfoot;
    }
    void update() override {
        if (world().input().getButtonDown("Cancel")) ++cancel;
    }
};

class Window : public BackendTest {
protected:
    Window() : BackendTest("window_test_") {}

    void SetUp() override {
        BackendTest::SetUp();
        backend = std::make_unique<engine::SdlBackend>(world);
        buildTestScene(world, scene);
        world.input().mapKey("Frontfoot", engine::Key::Space);  // as the game maps its swing
        world.input().mapKey("Frontfoot", engine::Key::Up);
        probe = &world.create("Probe").addComponent<ButtonProbe>();
        startDrawing();
    }
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        // SDL_PushEvent gives 1 only when the event was queued; 0 means a filter dropped it, which
        // should fail here and not as a missing tap later.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void mouseDownAt(Vec2 canvasPoint, Uint32 which = 0) {
        Vec2 w = backend->canvasToWindow(canvasPoint);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(backend->window());
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = static_cast<Sint32>(w.x);
        e.button.y = static_cast<Sint32>(w.y);
        push(e);
    }
    void fingerDownAt(Vec2 canvasPoint) {
        Vec2 w = backend->canvasToWindow(canvasPoint);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(backend->window(), &ww, &wh);
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 1;
        // SDL gives finger positions as a share of the window: x 320 in a window 1280 wide is sent
        // as 0.25.
        e.tfinger.x = w.x / static_cast<float>(ww);
        e.tfinger.y = w.y / static_cast<float>(wh);
        push(e);
    }
    void key(SDL_Keycode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = code;
        push(e);
    }
    void typed(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        push(e);
    }

    TestScene scene;
    ButtonProbe* probe = nullptr;
};

TEST_F(Window, ScreenshotShowsTheWorldUnderTheCanvas) {
    Png png(shot("frame.png"));
    ASSERT_TRUE(png.ok());
    ASSERT_EQ(png.width(), 1280);
    ASSERT_EQ(png.height(), 720);
    engine::Letterbox box = backend->letterbox();
    Vec2 ball = box.worldToPixel(world.camera(), kBallAt);
    EXPECT_TRUE(looksLike(png.at(int(ball.x), int(ball.y)), rgbOf(kBall), 24));
    // The field shows between the things drawn over it.
    EXPECT_TRUE(looksLike(png.at(100, 400), rgbOf(kField), 24));
    Vec2 button = box.canvasToPixel(kButtonAt);
    // Sampled 80 pixels left of the middle, clear of the label.
    EXPECT_TRUE(looksLike(png.at(int(button.x) - 80, int(button.y)), rgbOf(kButton), 24));
    // The label's text is drawn: white pixels in its rectangle, and not a white block.
    Vec2 score = box.canvasToPixel(kScoreAt);
    int white =
        png.count(int(score.x) - 200, int(score.y) - 30, int(score.x) + 200, int(score.y) + 30, {255, 255, 255}, 40);
    EXPECT_GT(white, 150);
    EXPECT_LT(white, 400 * 60 / 2);
    // The button's label too, in white over blue.
    EXPECT_GT(
        png.count(int(button.x) - 40, int(button.y) - 20, int(button.x) + 40, int(button.y) + 20, {255, 255, 255}, 40),
        30);
    EXPECT_GT(png.distinctColours(), 6);
}

TEST_F(Window, ScreenshotToAnUnwritablePlaceFailsWithAReason) {
    std::string error;
    EXPECT_FALSE(backend->screenshot(world, (dir / "no/such/folder/x.png").string(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(backend->screenshot(world, "", error));
}

TEST_F(Window, ClicksAndFingersTapTheUiButMouseEventsMadeFromFingersDoNot) {
    mouseDownAt(kButtonAt);
    frames(1);
    EXPECT_EQ(scene.clicks, 1);
    mouseDownAt(kButtonAt, SDL_TOUCH_MOUSEID);  // SDL's copy of a finger tap
    frames(1);
    EXPECT_EQ(scene.clicks, 1);
    fingerDownAt(kButtonAt);
    frames(1);
    EXPECT_EQ(scene.clicks, 2);
    // 150 units from the middle is outside the button, while the screenshot test finds its colour
    // at 80.
    mouseDownAt({kButtonAt.x - 150, kButtonAt.y});  // beside the button
    frames(1);
    EXPECT_EQ(scene.clicks, 2);
}

TEST_F(Window, AClickFromTheXServerTapsTheButton) {
    int wx = 0, wy = 0;
    // The X server needs screen positions, so the window's own position is added to the point
    // inside it.
    SDL_GetWindowPosition(backend->window(), &wx, &wy);
    Vec2 at = backend->canvasToWindow(kButtonAt);
    if (!xServerClick(wx + int(at.x), wy + int(at.y))) FAIL() << "libXtst.so.6 is missing: run scripts/setup";
    // The click comes back through the server in its own time, so frames are run until it arrives,
    // for at least half a second before giving up.
    for (int i = 0; i < 100 && scene.clicks == 0; ++i) {
        SDL_Delay(5);
        frames(1);
    }
    EXPECT_EQ(scene.clicks, 1);
}

TEST_F(Window, ResizedWindowIsLetterboxedAndTapsFollowTheView) {
    SDL_SetWindowSize(backend->window(), 1000, 1000);
    // The new size may take effect later, so this polls; a square window of 1000 gives a view
    // 562.5 high and bars of 218.75, well over the 1 that ends the loop and the 100 asked below.
    for (int i = 0; i < 50 && backend->letterbox().y < 1; ++i) {
        SDL_Delay(10);
        frames(1);
    }
    engine::Letterbox box = backend->letterbox();
    ASSERT_GT(box.y, 100) << "the window did not take its new size";
    Png png(shot("square.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(looksLike(png.at(500, int(box.y / 2)), kBlack, 2));
    // The middle of the lower bar: 1000 - 109 = 891, below the view's end at 781.25.
    EXPECT_TRUE(looksLike(png.at(500, png.height() - int(box.y / 2)), kBlack, 2));
    Vec2 ball = box.worldToPixel(world.camera(), kBallAt);
    EXPECT_TRUE(looksLike(png.at(int(ball.x), int(ball.y)), rgbOf(kBall), 24));
    mouseDownAt(kButtonAt);
    frames(1);
    EXPECT_EQ(scene.clicks, 1);
}

TEST_F(Window, KeysPressTheirInputButtons) {
    key(SDLK_SPACE);
    frames(2);
    key(SDLK_UP);
    frames(2);
    // SetUp maps no button to this key, so the total must stay at 2.
    key(SDLK_a);
    frames(2);
    EXPECT_EQ(probe->frontfoot, 2);
    key(SDLK_ESCAPE);
    frames(1);
    EXPECT_EQ(probe->cancel, 1);
}

TEST_F(Window, TheNameBoxTakesTypedTextOnceTapped) {
    typed("x");  // nothing has focus yet
    frames(1);
    EXPECT_EQ(scene.field->text, "");
    mouseDownAt({-400, 250});
    frames(1);
    EXPECT_TRUE(scene.field->focused);
    typed("Ab");
    typed("c");
    // Takes the c off again. The Space after it comes as a key press without a text event, so the
    // field stays at Ab.
    key(SDLK_BACKSPACE);
    key(SDLK_SPACE);  // edits the field, presses no game button
    frames(2);
    EXPECT_EQ(scene.field->text, "Ab");
    EXPECT_EQ(probe->frontfoot, 0);
    key(SDLK_RETURN);
    frames(1);
    EXPECT_FALSE(scene.field->focused);
    EXPECT_EQ(scene.endEdit, "Ab");
    typed("z");
    frames(1);
    EXPECT_EQ(scene.field->text, "Ab");
}

TEST_F(Window, OverlayButtonsTakeTapsBeforeTheUi) {
    int answered = 0;
    bool modal = false;
    // The callback lays out its buttons while a frame is drawn, so a frame is needed before a tap
    // can meet them, and again after modal changes.
    backend->setOverlay([&](engine::OverlayPainter& p) {
        p.fill({{0, 0}, {1280, 720}}, {0, 0, 0, 0.5f});
        p.button({{0, 0}, {240, 80}}, "OK", engine::Color::white(), engine::Color::black(), [&] { ++answered; });
        if (modal) p.blockTaps();
    });
    frames(1);
    mouseDownAt({0, 0});
    frames(1);
    EXPECT_EQ(answered, 1);
    mouseDownAt(kButtonAt);  // not modal: the UI under the overlay still takes it
    frames(1);
    EXPECT_EQ(scene.clicks, 1);
    modal = true;
    frames(1);
    mouseDownAt(kButtonAt);
    frames(1);
    EXPECT_EQ(scene.clicks, 1);
    Png png(shot("overlay.png"));
    ASSERT_TRUE(png.ok());
    // The overlay darkens the ball by half; the OK button is white with its label.
    Vec2 ball = backend->letterbox().worldToPixel(world.camera(), kBallAt);
    EXPECT_TRUE(looksLike(png.at(int(ball.x), int(ball.y)), kHalfBall, 12));
    // The 240 x 80 button is centred on the canvas, so it covers x 520 to 760 and y 320 to 400 in
    // the picture; both counts look inside that.
    EXPECT_GT(png.count(560, 320, 720, 400, {255, 255, 255}, 10), 2000);
    EXPECT_GT(png.count(600, 340, 680, 380, {0, 0, 0}, 60), 20);
}

TEST_F(Window, BackgroundAndTerminateReachTheLifecycleHandlerAndCloseQuits) {
    int calls = 0;
    backend->setLifecycleHandler([](void* c) { ++*static_cast<int*>(c); }, &calls);
    for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_TERMINATING}) {
        SDL_Event e{};
        e.type = type;
        push(e);
    }
    // pumpEvents is called directly, as its result is what tells the caller to go on or quit.
    EXPECT_TRUE(backend->pumpEvents(world));
    EXPECT_EQ(calls, 2);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(backend->pumpEvents(world));
    // The test pushed only one SDL_QUIT, and the pump before took it, so this false has to come
    // from a state the backend keeps.
    EXPECT_FALSE(backend->pumpEvents(world)) << "the close is not forgotten";
}

}  // namespace
