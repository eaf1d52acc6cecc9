#include "scenes/templates/struck_ball.hpp"

#include "engine/physics/collider.hpp"
#include "scenes/templates/shapes.hpp"
#include "scenes/templates/timing.hpp"

namespace game::templates {

engine::GameObject& HitBall(engine::World& w) {
    auto& ball = w.create("HitBall");
    ball.tag = "HitBalls";
    auto& r = ball.addComponent<engine::SpriteRenderer>();
    r.shape = engine::ShapeKind::Circle;
    r.size = {2 * timing::kBallRadius, 2 * timing::kBallRadius};
    r.color = engine::Color::rgb(200, 30, 40);
    r.sortingOrder = 30;
    ball.addComponent<engine::CircleCollider2D>().radius = timing::kBallRadius;
    return ball;
}

}  // namespace game::templates
