#pragma once

// 2D trigger colliders. Every collider is a trigger: the World tests all pairs of
// enabled colliders on active objects after each physics step and calls
// onTriggerEnter(other) on the components of both sides once per new overlap.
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
    virtual bool overlaps(const Collider2D& other) const = 0;

    // World-space shape, from the object's position and scale.
    struct Box { Vec2 min, max; };
    struct Circle { Vec2 center; float radius; };
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1.0f, 1.0f};
    Box box() const;
    bool overlaps(const Collider2D& other) const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    Circle circle() const;
    bool overlaps(const Collider2D& other) const override;
};

}  // namespace engine
