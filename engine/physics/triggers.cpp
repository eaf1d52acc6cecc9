/*
 * Finds the collider pairs that began to overlap since the previous detect call. Each call takes a
 * snapshot of the active colliders, tests the pairs with different receivers, and reports overlaps
 * absent from the last call's sorted list. The returned vector is reused, so the next call
 * overwrites it.
 */
#include "engine/physics/triggers.hpp"

#include <algorithm>

namespace engine {

void Triggers::add(Collider2D& c) {
    // A second entry would report new overlaps of this collider twice.
    if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
}

void Triggers::remove(Collider2D& c) {
    std::erase(colliders_, &c);
    // Re-enabled later, an overlap it is in counts as new.
    std::erase_if(overlaps_,
                  [&](const Key& k) { return k.first == c.creationIndex() || k.second == c.creationIndex(); });
}

void Triggers::clear() {
    colliders_.clear();
    overlaps_.clear();
}

const std::vector<Triggers::Entered>& Triggers::detect() {
    live_.clear();
    for (Collider2D* c : colliders_)
        if (c->isActiveAndEnabled()) live_.push_back({c, &c->receiver(), c->creationIndex(), c->shape()});
    now_.clear();
    entered_.clear();
    for (std::size_t i = 0; i < live_.size(); ++i) {
        const Live& a = live_[i];
        for (std::size_t j = i + 1; j < live_.size(); ++j) {
            const Live& b = live_[j];
            if (a.receiver == b.receiver || !Collider2D::overlap(a.shape, b.shape)) continue;
            // Lower index first, so colliders 7 and 3 give (3, 7) in either list order.
            Key key{std::min(a.index, b.index), std::max(a.index, b.index)};
            now_.push_back(key);
            if (!std::binary_search(overlaps_.begin(), overlaps_.end(), key))
                entered_.push_back({a.collider, b.collider});
        }
    }
    // The next call's binary_search relies on this order.
    std::sort(now_.begin(), now_.end());
    overlaps_.swap(now_);
    return entered_;
}

}  // namespace engine
