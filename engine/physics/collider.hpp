#pragma once

// 2D trigger colliders. Every collider is a trigger: after each physics step the
// World's trigger detection (triggers.hpp) tests all pairs of enabled colliders on
// active objects and the World calls onTriggerEnter(other) on the components of both
// sides once per new overlap.
// `reportTo` lets a child's collider (a bat) report to the object that carries the
// behaviour (the batsman), as a body does for its child shapes.

#include "engine/object.hpp"

namespace engine {

class Collider2D : public Component {
public:
    Vec2 offset;
    Ref<GameObject> reportTo;  // null: this object

    void onEnable() override;
    void onDisable() override;

    GameObject& receiver() const;
    bool overlaps(const Collider2D& other) const;

    // World-space shape, from the object's position and scale.
    struct Box {
        Vec2 min, max;
    };
    struct Circle {
        Vec2 center;
        float radius;
    };
    enum class Kind { Box, Circle };
    struct Shape {
        Kind kind;
        Box box;        // for a box
        Circle circle;  // for a circle
    };
    Kind kind() const { return kind_; }
    virtual Shape shape() const = 0;
    static bool overlap(const Shape& a, const Shape& b);

protected:
    explicit Collider2D(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
};

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() : Collider2D(Kind::Box) {}
    Vec2 size{1.0f, 1.0f};
    Box box() const;
    Shape shape() const override { return {Kind::Box, box(), {}}; }
};

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() : Collider2D(Kind::Circle) {}
    float radius = 0.5f;
    Circle circle() const;
    Shape shape() const override { return {Kind::Circle, {}, circle()}; }
};

}  // namespace engine
