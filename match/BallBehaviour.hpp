#pragma once

// The bowling component: whenever the game state asks for a ball it counts the ball into
// the over, picks one of four delivery kinds, shows the pitch marker and, one second
// later, releases a ball whose own motion carries it towards the batsman. It also ends a
// top match that has run out of balls.

#include <array>

#include "engine/anim/animator.hpp"
#include "engine/routine.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "match/OverDisplay.hpp"

namespace game {

class BallBehaviour : public engine::Component {
public:
    BallBehaviour();

    // ---- scene settings ----
    // Two per delivery kind: 0-1 kind 1, 2-3 kind 2, 4-5 kind 3, 6-7 kind 4.
    std::array<engine::Template, 8> ballTemplates;
    engine::Ref<engine::Animator> stump_anim;
    std::array<float, 8> marker_pos{};
    engine::Template markerTemplate;
    engine::Ref<engine::GameObject> panel_gameOver;
    engine::Ref<engine::Text> txt_balls;
    OverDisplay scoreText_list;

    // ---- working state ----
    engine::Ref<engine::Animator> player_anim;
    engine::Ref<engine::GameObject> marker;

    // The struck ball: created by the batsman at contact, flown and destroyed by the
    // director or a run-zone trigger.
    static engine::Ref<engine::GameObject> hitBall;

    static constexpr engine::Vec2 kRelease{10.0f, 1.8f};
    static constexpr float kMarkerY = -3.48f;

    void start() override;
    void update() override;

    void Bowl();
    void GameOver();

private:
    engine::Routine Throw(engine::Template ball);
    engine::Routine RemoveMarker(engine::Ref<engine::GameObject> m);
    void ShowBalls();
};

}  // namespace game
