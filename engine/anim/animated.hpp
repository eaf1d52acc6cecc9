#pragma once

namespace engine {

// Something the World advances in its animation step, on scaled time.
class Animated {
public:
    virtual ~Animated() = default;
    virtual void advance(double scaledSeconds) = 0;
};

}  // namespace engine
