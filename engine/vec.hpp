#pragma once

#include <cmath>

namespace engine {

// A 2D vector in world units (or canvas units for UI). Equality is approximate:
// two vectors are equal when their distance is below 0.00001, so that a ball moved
// onto its target by moveTowards compares equal to the target.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    Vec2& operator+=(Vec2 b) {
        x += b.x;
        y += b.y;
        return *this;
    }
    Vec2& operator-=(Vec2 b) {
        x -= b.x;
        y -= b.y;
        return *this;
    }

    float length() const { return std::sqrt(x * x + y * y); }

    friend bool operator==(Vec2 a, Vec2 b) { return (a - b).length() < 0.00001f; }
    friend bool operator!=(Vec2 a, Vec2 b) { return !(a == b); }

    // Component-wise product, used for scales.
    static constexpr Vec2 scaled(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }

    // Moves `current` towards `target` by at most `maxDelta`, landing exactly on the target.
    static Vec2 moveTowards(Vec2 current, Vec2 target, float maxDelta) {
        Vec2 d = target - current;
        float dist = d.length();
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d * (maxDelta / dist);
    }
};

}  // namespace engine
