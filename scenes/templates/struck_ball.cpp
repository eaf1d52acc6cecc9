/*
 * Assembles the batted ball from a red circle, a trigger-sized collider, a shadow child and a
 * StruckBallFlight component.
 */
#include "scenes/templates/struck_ball.hpp"

#include "engine/physics/collider.hpp"
#include "scenes/art.hpp"
#include "scenes/templates/ball_effects.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

engine::GameObject& makeHitBall(engine::World& w) {
    auto& ball = w.create("HitBall");
    ball.tag = "HitBalls";
    auto& r = ball.addComponent<engine::SpriteRenderer>();
    r.sprite = art::image("ball", engine::ShapeKind::Circle);
    // The renderer takes full width and height but the collider takes a radius, so 0.15 is doubled
    // to 0.3 to make both cover the same circle.
    r.size = {2 * kBallRadius, 2 * kBallRadius};
    r.color = engine::Color::rgb(200, 30, 40);
    r.sortingOrder = 30;
    ball.addComponent<engine::CircleCollider2D>().radius = kBallRadius;
    art::addDrawing(w, "shadow", &ball, art::image("shadow", engine::ShapeKind::Circle), {0, 0}, {0.5f, 0.16f}, 7,
                    engine::Color{0, 0, 0, 0.4f});
    ball.addComponent<StruckBallFlight>();
    return ball;
}

}  // namespace game
