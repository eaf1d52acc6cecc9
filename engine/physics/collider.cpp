/*
 * Registers colliders with the World's trigger detection while they are enabled and turns their
 * settings into world-space shapes for overlap tests. Boxes stay axis-aligned: the object's own
 * rotation affects neither shape nor offset. Tests with circles compare squared distances, which
 * avoids square roots, and shapes that just touch count as overlapping.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/world.hpp"

namespace engine {

void Collider2D::onEnable() { world().triggers().add(*this); }
void Collider2D::onDisable() { world().triggers().remove(*this); }

GameObject& Collider2D::receiver() const {
    if (auto* r = reportTo.get()) return *r;
    return gameObject();
}

Collider2D::Box BoxCollider2D::box() const {
    Vec2 scale = gameObject().lossyScale();
    Vec2 c = gameObject().position() + Vec2::scaled(offset, scale);
    // With a negative scale, the absolute value keeps min at or below max, which boxBox and
    // std::clamp need.
    Vec2 half{std::abs(size.x * scale.x) / 2, std::abs(size.y * scale.y) / 2};
    return {c - half, c + half};
}

Collider2D::Circle CircleCollider2D::circle() const {
    Vec2 scale = gameObject().lossyScale();
    // A circle stays a circle under uneven scale by taking the larger axis: scale (2, -3) and
    // radius 0.5 give 1.5.
    float s = std::max(std::abs(scale.x), std::abs(scale.y));
    return {gameObject().position() + Vec2::scaled(offset, scale), radius * s};
}

namespace {
bool boxBox(const Collider2D::Box& a, const Collider2D::Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}
bool boxCircle(const Collider2D::Box& b, const Collider2D::Circle& c) {
    // The box point nearest the centre; a centre inside the box gives distance 0.
    float nx = std::clamp(c.center.x, b.min.x, b.max.x);
    float ny = std::clamp(c.center.y, b.min.y, b.max.y);
    float dx = c.center.x - nx, dy = c.center.y - ny;
    return dx * dx + dy * dy <= c.radius * c.radius;
}
bool circleCircle(const Collider2D::Circle& a, const Collider2D::Circle& b) {
    float r = a.radius + b.radius;
    Vec2 d = a.center - b.center;
    return d.x * d.x + d.y * d.y <= r * r;
}
}  // namespace

bool Collider2D::overlap(const Shape& a, const Shape& b) {
    if (a.kind == Kind::Box) return b.kind == Kind::Box ? boxBox(a.box, b.box) : boxCircle(a.box, b.circle);
    return b.kind == Kind::Box ? boxCircle(b.box, a.circle) : circleCircle(a.circle, b.circle);
}

bool Collider2D::overlaps(const Collider2D& other) const { return overlap(shape(), other.shape()); }

}  // namespace engine
