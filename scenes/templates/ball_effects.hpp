#pragma once

// How the balls show their height: the game moves a ball in the plane of the screen,
// where up is both height and distance into the field; a shadow on the ground tells the
// two apart.

#include "engine/object.hpp"

namespace game {

// On a bowled ball: keeps its child "shadow" on the pitch under it, smaller and fainter
// the higher the ball is, and puffs dust where it pitches (at the marker).
class BowledBallShadow : public engine::Component {
public:
    static constexpr float kGroundY = -3.5f;
    void update() override;

private:
    bool bounced_ = false;
};

// On a struck ball: its child "shadow" shows the ground under the ball's flight. Shots
// along the ground drop onto it at once and roll; a six or a scoop climbs away from it
// and comes down into the stands or over the keeper.
class StruckBallFlight : public engine::Component {
public:
    void start() override;
    void update() override;

    // Where the director flies the struck ball of this shot, and whether it goes up:
    // known from the game state as soon as the bat has met the ball.
    static engine::Vec2 targetOf(engine::World& w, engine::Vec2 otherwise);
    static bool isLofted();

    // Height above the ground at fraction p (0 at the bat, 1 at the run point).
    float heightAt(float p) const;
    bool lofted() const { return lofted_; }
    engine::Vec2 target() const { return target_; }

private:
    engine::Vec2 from_, target_;
    float startHeight_ = 0.0f;
    bool lofted_ = false;
    bool scoop_ = false;
};

// A short puff that grows, fades and removes itself.
class Puff : public engine::Component {
public:
    float life = 0.35f;
    void update() override;

private:
    float age_ = 0.0f;
};

}  // namespace game
