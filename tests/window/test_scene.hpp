/*
 * Fills an empty world with fixed objects and hands back the few parts that a caller needs to
 * drive or inspect. Positions and colours that can be compared with a rendered frame are shared
 * constants, so the builder and its callers use the same values. Input flows the other way: widget
 * callbacks write their results into the TestScene, which can then be read as plain data.
 */
#pragma once

// A small scene of our own for the window backend: a field, a pitch, stumps and a ball
// in the world; a canvas with a score label, a button and a name box.

#include <string>

#include "engine/render/sprite.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace window_test {

inline const engine::Color kField = engine::Color::rgb(40, 140, 50);
inline const engine::Color kBall = engine::Color::rgb(220, 20, 20);
inline const engine::Color kButton = engine::Color::rgb(20, 60, 220);
inline const engine::Vec2 kBallAt{3.0f, 2.0f};         // world units
inline const engine::Vec2 kButtonAt{500.0f, -250.0f};  // canvas units
inline const engine::Vec2 kScoreAt{0.0f, 300.0f};

// The pointers are null until buildTestScene runs, and they refer to components created through
// the world, so this struct must not delete them.
struct TestScene {
    engine::Button* button = nullptr;
    engine::InputField* field = nullptr;
    engine::Text* score = nullptr;
    int clicks = 0;
    // Holds only the latest text, since each end of an edit overwrites it.
    std::string endEdit;
};

// The callbacks keep a reference to `scene`, so it must stay alive and in place for as long as
// they can fire.
inline void buildTestScene(engine::World& world, TestScene& scene) {
    using namespace engine;
    auto sprite = [&](const char* name, Vec2 at, Vec2 size, ShapeKind kind, Color color, int order) -> GameObject& {
        GameObject& o = world.create(name);
        o.localPosition = at;
        auto& r = o.addComponent<SpriteRenderer>();
        r.shape = kind;
        r.size = size;
        r.color = color;
        r.sortingOrder = order;
        return o;
    };
    sprite("Field", {0, 0}, {30, 14}, ShapeKind::Rect, kField, 0);
    sprite("Pitch", {0, -1}, {2, 9}, ShapeKind::Rect, Color::rgb(200, 180, 120), 1);
    GameObject& stumps = sprite("Stumps", {0, -4.5f}, {0.6f, 1.2f}, ShapeKind::Rect, Color::white(), 2);
    auto s = std::make_shared<Sprite>();
    // Centres 0.35 apart and widths of 0.15 leave gaps of 0.2 between the three shapes.
    for (float x : {-0.35f, 0.0f, 0.35f})
        s->shapes.push_back({ShapeKind::Rect, {x, 0}, {0.15f, 1}, Color::rgb(230, 200, 140), {}});
    stumps.getComponent<SpriteRenderer>()->sprite = s;
    // At x = 3 the ball lies clear of the 2-wide pitch, so field colour surrounds it.
    sprite("Ball", kBallAt, {0.5f, 0.5f}, ShapeKind::Circle, kBall, 5);

    GameObject& canvas = world.create("UI");
    canvas.addComponent<Canvas>();
    GameObject& button = world.create("HitButton", &canvas);
    button.localPosition = kButtonAt;
    button.size = {200, 120};
    button.addComponent<Image>().color = kButton;
    scene.button = &button.addComponent<Button>();
    scene.button->onClick.push_back([&scene] { ++scene.clicks; });
    // A child of the button with no position of its own set, and the same 200 by 120 size.
    GameObject& label = world.create("label", &button);
    label.size = {200, 120};
    auto& lt = label.addComponent<Text>();
    lt.text = "HIT";
    lt.color = Color::white();

    GameObject& score = world.create("Score", &canvas);
    score.localPosition = kScoreAt;
    score.size = {400, 60};
    scene.score = &score.addComponent<Text>();
    scene.score->text = "Score 12/3";
    scene.score->fontSize = 40;
    scene.score->color = Color::white();

    GameObject& name = world.create("Name", &canvas);
    name.localPosition = {-400, 250};
    name.size = {300, 60};
    name.addComponent<Image>().color = Color::white();
    scene.field = &name.addComponent<InputField>();
    scene.field->placeholder = "Your name";
    scene.field->onEndEdit = [&scene](const std::string& t) { scene.endEdit = t; };
}

}  // namespace window_test
