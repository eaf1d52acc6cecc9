#pragma once

// Scale tweens: an object's local scale moved to a target over a duration of scaled
// time with a sine ease-in (slow start, full speed at the end). A new tween on an
// object replaces the one it had and starts from where the object is.

#include <vector>

#include "engine/object.hpp"

namespace engine {

class Tweens {
public:
    void scale(GameObject& object, Vec2 target, double duration);
    void advance(double scaledSeconds);
    void clear() { tweens_.clear(); }

private:
    struct Tween {
        Ref<GameObject> object;
        Vec2 from, to;
        double duration, elapsed;
    };
    std::vector<Tween> tweens_;
};

}  // namespace engine
