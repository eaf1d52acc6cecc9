#include "engine/anim/animated.hpp"

#include <algorithm>

namespace engine {

Animated::~Animated() {
    if (set_) set_->remove(*this);
}

void AnimatedSet::add(Animated& a) {
    if (a.set_ == this) return;
    if (a.set_) a.set_->remove(a);
    a.set_ = this;
    items_.push_back(&a);
}

void AnimatedSet::remove(Animated& a) {
    if (a.set_ != this) return;
    a.set_ = nullptr;
    std::erase(items_, &a);
}

void AnimatedSet::clear() {
    for (Animated* a : items_) a->set_ = nullptr;
    items_.clear();
}

void AnimatedSet::advance(double scaledSeconds) {
    // Objects are freed only at the end of the frame, so every snapshot entry is alive;
    // its membership decides whether it still gets its turn.
    snapshot_.assign(items_.begin(), items_.end());
    for (Animated* a : snapshot_)
        if (a->set_ == this) a->advance(scaledSeconds);
}

}  // namespace engine
