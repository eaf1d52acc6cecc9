#pragma once

// The bowler: he runs in from the right (a cycle of run-up frames), bounds into his
// delivery stride and lets the ball go at the moment the bowling component releases it,
// his hand exactly where the ball appears; then he follows through and walks back to his
// mark. He follows the bowling component, never drives it: each new pitch marker means a
// delivery whose ball comes out one second later (the throw's wait).

#include <string>

#include "engine/world.hpp"
#include "match/BallBehaviour.hpp"

namespace game {

class Bowler : public engine::Component {
public:
    engine::Ref<BallBehaviour> bowling;

    void update() override;

    // The frame shown, and where his bowling hand is in it (world units).
    const std::string& frameName() const { return frame_; }
    engine::Vec2 handPosition() const;
    // Whether the frame shown has the ball in his hand.
    bool holdsBall() const;
    // Seconds from the release (negative before it); NaN before the first delivery.
    double sinceRelease() const;

    static constexpr float kScale = 1.1f;  // drawings are made for a 4.2-unit figure
    static engine::Vec2 frameSize();

private:
    void show(const std::string& frame, float x, bool facingRight);

    engine::Ref<engine::GameObject> marker_;
    double bowledAt_ = -1.0;
    std::string frame_ = "bowler_walk1";
};

// The bowler's object, waiting off the field at the top of his mark.
engine::GameObject& makeBowler(engine::World& w, BallBehaviour& bowling);

}  // namespace game
