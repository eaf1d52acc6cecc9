/*
 * Moves object scales toward their targets, holding at most one tween per object and dropping it
 * once it finishes or its object is gone.
 */
#include "engine/anim/tweens.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Tweens::scale(GameObject& object, Vec2 target, double duration) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.object.get() == &object; });
    tweens_.push_back({object.ref(), object.localScale, target, duration, 0.0});
}

void Tweens::advance(double scaledSeconds) {
    for (auto& t : tweens_) {
        GameObject* o = t.object.get();
        if (!o) continue;
        t.elapsed += scaledSeconds;
        double u = t.duration > 0 ? std::min(1.0, t.elapsed / t.duration) : 1.0;
        // Halfway through, u = 0.5 gives 1 - cos(45 degrees), about 0.29 of the way.
        float eased = static_cast<float>(1.0 - std::cos(u * 3.14159265358979 / 2.0));
        o->localScale = t.from + (t.to - t.from) * eased;
        // Lands exactly on the target, whatever the rounding above.
        if (u >= 1.0) o->localScale = t.to;
    }
    std::erase_if(tweens_, [](const Tween& t) { return !t.object || t.elapsed >= t.duration; });
}

}  // namespace engine
