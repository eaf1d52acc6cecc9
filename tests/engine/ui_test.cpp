// UI widgets: a click goes to the topmost raycast target under the pointer and from
// there to the nearest button at or above it.

#include <gtest/gtest.h>

#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

// Builds one small screen: a canvas holds a panel, and the panel holds one button whose action
// adds to playClicks. The tests rearrange or cover that tree, call engine::click at a point, and
// check two separate results: the object click returns, which is the target that was hit, and
// playClicks, which shows whether the button's action ran. Members are initialised in the order
// declared, so world must stay first and each parent must stay above its child.
struct UiFixture : ::testing::Test {
    World world;
    GameObject& canvas = makeCanvas("Canvas", 0);
    GameObject& panel = world.create("Panel", &canvas);
    GameObject& play = makeButton("btn_play", panel, {100, 50}, {200, 80});
    int playClicks = 0;

    UiFixture() {
        panel.size = {1280, 720};
        play.getComponent<Button>()->onClick.push_back([this] { ++playClicks; });
    }

    GameObject& makeCanvas(const std::string& name, int order) {
        auto& c = world.create(name);
        c.addComponent<Canvas>().sortOrder = order;
        return c;
    }
    // Positions are the rectangle's centre relative to the parent. The Image gives the button a
    // graphic for the raycast to hit.
    GameObject& makeButton(const std::string& name, GameObject& parent, Vec2 at, Vec2 size) {
        auto& b = world.create(name, &parent);
        b.localPosition = at;
        b.size = size;
        b.addComponent<Image>();
        b.addComponent<Button>();
        return b;
    }
    // Without a Button on it or above it, such an image takes a click and runs nothing.
    GameObject& makeImage(const std::string& name, GameObject& parent, Vec2 at, Vec2 size) {
        auto& i = world.create(name, &parent);
        i.localPosition = at;
        i.size = size;
        i.addComponent<Image>();
        return i;
    }
};

TEST_F(UiFixture, ClickInsideTheButtonRunsItsActions) {
    struct Case {
        Vec2 point;
        bool hits;
    };
    // The button is centred at (100, 50) and is 200 by 80, so it covers x 0 to 200 and y 10 to 90.
    // (200, 90) is its exact corner, and 201 or 91 is one unit outside.
    const Case cases[] = {
        {{100, 50}, true},  {{1, 11}, true},    {{199, 89}, true},    {{200, 90}, true},  // edges count
        {{201, 50}, false}, {{100, 91}, false}, {{-100, -50}, false},
    };
    for (const auto& k : cases) {
        int before = playClicks;
        GameObject* took = engine::click(world, k.point);
        EXPECT_EQ(playClicks - before, k.hits ? 1 : 0) << k.point.x << "," << k.point.y;
        EXPECT_EQ(took == &play, k.hits) << k.point.x << "," << k.point.y;
    }
}

TEST_F(UiFixture, ClickOnAChildGraphicReachesTheNearestButtonAbove) {
    auto& label = world.create("Label", &play);
    label.size = {200, 80};
    label.addComponent<Image>();  // a raycast target inside the button
    auto& caption = world.create("Caption", &label);
    caption.size = {200, 80};
    caption.addComponent<Text>().text = "Play";  // not a raycast target by default
    // The returned object is the graphic that was hit, not the button that ran, so the label comes
    // back although the action belongs to its parent.
    EXPECT_EQ(engine::click(world, {100, 50}), &label);
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(play.getComponent<Button>()->clicks(), 1);
}

TEST_F(UiFixture, OverlayOverTheButtonTakesTheClick) {
    auto& overlay = makeImage("Overlay", canvas, {0, 0}, {1280, 720});
    EXPECT_EQ(engine::click(world, {100, 50}), &overlay);
    EXPECT_EQ(playClicks, 0);

    // Three separate switches each take the overlay out of the raycast. Each is restored before
    // the next is tried, so every click tests one switch alone.
    overlay.getComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(engine::click(world, {100, 50}), &play);
    overlay.getComponent<Image>()->raycastTarget = true;
    overlay.getComponent<Image>()->setEnabled(false);
    EXPECT_EQ(engine::click(world, {100, 50}), &play);
    overlay.getComponent<Image>()->setEnabled(true);
    overlay.setActive(false);
    EXPECT_EQ(engine::click(world, {100, 50}), &play);
    EXPECT_EQ(playClicks, 3);
}

TEST_F(UiFixture, EarlierSiblingsAndLowerCanvasesLieUnderneath) {
    // An image placed before the panel is under it; the panel has no graphic, so the
    // button on top still takes the click.
    auto& back = world.create("Back", &canvas);
    back.size = {1280, 720};
    back.addComponent<Image>();
    back.setParent(nullptr);
    back.setParent(&canvas);  // now the last child: on top
    EXPECT_EQ(engine::click(world, {100, 50}), &back);

    // Hidden so that it cannot cover the button once the popup drops below.
    back.setActive(false);
    auto& popup = makeCanvas("Popup", 5);
    auto& dialog = makeImage("Dialog", popup, {0, 0}, {600, 400});
    EXPECT_EQ(engine::click(world, {100, 50}), &dialog);
    // Sort order ranks whole canvases: at 5 the popup lies over the main canvas, which has 0, and
    // at -1 it lies under it.
    popup.getComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(engine::click(world, {100, 50}), &play);
    EXPECT_EQ(playClicks, 1);
}

TEST_F(UiFixture, PanelMovedFarAwayTakesNoClick) {
    panel.localPosition = {10000, 10000};
    EXPECT_EQ(engine::click(world, {100, 50}), nullptr);
    EXPECT_FALSE(isOnScreen(play));
    EXPECT_EQ(playClicks, 0);
    panel.localPosition = {0, 0};
    EXPECT_TRUE(isOnScreen(play));
    EXPECT_EQ(engine::click(world, {100, 50}), &play);
    EXPECT_EQ(playClicks, 1);
}

TEST_F(UiFixture, NonInteractableButtonSwallowsTheClick) {
    auto& button = *play.getComponent<Button>();
    button.interactable = false;
    EXPECT_EQ(engine::click(world, {100, 50}), &play);  // still the target: nothing beneath gets it
    EXPECT_EQ(playClicks, 0);
    button.interactable = true;
    // The counter was added first, so the first click counts and then empties the list while it is
    // being run. The second click finds no actions, and the count stays at 1.
    button.onClick.push_back([&] { button.onClick.clear(); });  // an action may edit the list
    engine::click(world, {100, 50});
    engine::click(world, {100, 50});
    EXPECT_EQ(playClicks, 1);
}

TEST_F(UiFixture, ScaledParentsScaleRectangles) {
    panel.localScale = {0.5f, 0.5f};
    CanvasRect r = canvasRect(play);
    EXPECT_EQ(r.center, Vec2(50, 25));
    EXPECT_EQ(r.size, Vec2(100, 40));
    // The halved button covers x 0 to 100 and y 5 to 45. This point lies inside the unscaled
    // rectangle, so it misses only if the click test applies the parent's scale.
    EXPECT_EQ(engine::click(world, {140, 25}), nullptr);
    EXPECT_EQ(engine::click(world, {99, 44}), &play);
}

TEST(InputField, EditsFireTheCallbackWithinTheLimit) {
    World world;
    auto& field = world.create("NameBox").addComponent<InputField>();
    std::vector<std::string> seen;
    field.onValueChanged = [&](const std::string& t) { seen.push_back(t); };
    field.characterLimit = 5;
    struct Case {
        std::function<void()> edit;
        std::string text;
    };
    // The cases share one field and run in order, each editing the text the last one left: "Sam"
    // plus "my" fills the limit of 5, so "!" adds nothing.
    const Case cases[] = {
        {[&] { field.setTextAndNotify("Sam"); }, "Sam"},
        {[&] { field.typeText("my"); }, "Sammy"},
        {[&] { field.typeText("!"); }, "Sammy"},  // at the limit
        {[&] { field.backspace(); }, "Samm"},
        {[&] { field.setTextAndNotify("Alexander"); }, "Alexa"},
        {[&] { field.setTextAndNotify("Zo\xC3\xAB"); }, "Zo\xC3\xAB"},  // "Zoë"
        {[&] { field.backspace(); }, "Zo"},                             // a whole code point
        {[&] { field.typeText("\xC3\xAB\xC3\xAB\xC3\xAB"); },
         "Zo\xC3\xAB\xC3\xAB\xC3\xAB"},                                       // the limit counts letters
        {[&] { field.typeText("\xC3\xAB"); }, "Zo\xC3\xAB\xC3\xAB\xC3\xAB"},  // not cut inside one
    };
    for (const auto& k : cases) {
        k.edit();
        EXPECT_EQ(field.text, k.text);
        // Stops the test here, since calling back() on an empty vector is undefined.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), k.text);
    }
    // One callback per edit, including the two at the limit that leave the text unchanged.
    EXPECT_EQ(seen.size(), std::size(cases));
    field.setTextAndNotify("");
    field.backspace();  // nothing to remove: no callback
    // Only clearing the text adds a call.
    EXPECT_EQ(seen.size(), std::size(cases) + 1);
}

}  // namespace
