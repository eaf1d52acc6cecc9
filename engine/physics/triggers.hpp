#pragma once

// Trigger detection: the colliders that are enabled on active objects, in the order they
// were enabled, tested pair by pair after each physics step. Each collider's world shape
// is computed once per step, and the overlaps of the last step are kept sorted, so a
// step costs one shape per collider and one cheap test per pair.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/collider.hpp"

namespace engine {

class Triggers {
public:
    void add(Collider2D& collider);
    void remove(Collider2D& collider);
    void clear();

    // The pairs that overlap now and did not at the last detection, in pair order (the
    // earlier-enabled collider first, pairs ordered by it, then by the other). Pairs of
    // colliders reporting to the same object never count.
    struct Entered {
        Collider2D* a;
        Collider2D* b;
    };
    const std::vector<Entered>& detect();

private:
    using Key = std::pair<std::uint64_t, std::uint64_t>;  // creation indices, lower first
    struct Live {
        Collider2D* collider;
        const GameObject* receiver;
        std::uint64_t index;
        Collider2D::Shape shape;
    };

    std::vector<Collider2D*> colliders_;  // in the order they were enabled
    std::vector<Key> overlaps_;           // sorted
    std::vector<Key> now_;
    std::vector<Live> live_;
    std::vector<Entered> entered_;
};

}  // namespace engine
