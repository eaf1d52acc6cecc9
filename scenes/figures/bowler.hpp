#pragma once

// The bowler: he runs in from the right (a looping cycle of run-up frames), bounds into
// his delivery stride and lets the ball go at the moment the bowling component releases
// it, his hand exactly where the ball appears; then he follows through and walks back to
// his mark. Each stretch is a sprite cycle on the game's scaled time: the run-up loops,
// the delivery and the follow-through play once and their end events start what comes
// next. He follows the bowling component, never drives it: each new pitch marker means
// a delivery whose ball comes out one second later (the throw's wait), so the run-up
// starts then and the delivery stride at a fixed time before the release.

#include <string>
#include <vector>

#include "engine/sprite/sprite_cycle.hpp"
#include "engine/world.hpp"
#include "match/BallBehaviour.hpp"

namespace game {

class Bowler : public engine::Component {
public:
    engine::Ref<BallBehaviour> bowling;
    engine::Ref<engine::SpriteCycle> cycle;  // on the same object, updated before him

    void update() override;

    // The frame shown, and where his bowling hand is in it (world units).
    const std::string& frameName() const;
    engine::Vec2 handPosition() const;
    // Whether the frame shown has the ball in his hand.
    bool holdsBall() const;
    // Seconds from the release (negative before it); NaN before the first delivery.
    double sinceRelease() const;

    static constexpr float kScale = 1.1f;  // drawings are made for a 4.2-unit figure
    static engine::Vec2 frameSize();

    enum class Phase { AtMark, RunUp, Delivery, FollowThrough, WalkBack };
    Phase phase() const { return phase_; }

private:
    // Plays `names` from the first, as if it had started `secondsIn` ago.
    void begin(Phase phase, const std::vector<std::string>& names, engine::CycleMode mode, float fps, double secondsIn);
    void place(float x, bool facingRight);

    engine::Ref<engine::GameObject> marker_;
    double bowledAt_ = -1.0;
    Phase phase_ = Phase::AtMark;
    bool ended_ = false;                              // the cycle of a once-only stretch has ended
    std::vector<std::string> names_{"bowler_walk1"};  // of the cycle's frames
};

// The bowler's object, waiting off the field at the top of his mark.
engine::GameObject& makeBowler(engine::World& w, BallBehaviour& bowling);

}  // namespace game
