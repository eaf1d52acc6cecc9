#pragma once

// The fielding side in the field: fielders set in a ring that go after a ball hit along
// the ground, and the keeper who takes the balls that pass the bat.

#include <cmath>
#include <vector>

#include "engine/world.hpp"

namespace game {

class Fielder : public engine::Component {
public:
    engine::Vec2 home;   // where his feet are when he waits
    bool close = false;  // close in: he crouches as the ball is bowled, the deep ones stand ready
    // Seconds from the release of the ball in play (negative before it); NaN between
    // balls. Set by the fielding play each frame: the fielders walk in with the bowler.
    double sinceRelease = std::nan("");

    void update() override;
    // Runs to `spot`; `fetch`: the ball lies there, he picks it up and throws it in.
    void chase(engine::Vec2 spot, bool fetch);
    // Gives up the chase and goes back.
    void giveUp();
    engine::Vec2 feet() const { return feet_; }
    bool holdingBall() const { return state_ == State::Holding; }

    // Smaller the further he stands into the field.
    static float scaleAt(float y);

private:
    enum class State { Waiting, Chasing, Holding, Returning };
    void place(const char* frame, bool facingRight);

    State state_ = State::Waiting;
    engine::Vec2 feet_, target_;
    bool fetch_ = false;
    float clock_ = 0.0f;
    bool started_ = false;
};

// Sends the nearest fielder after each ball hit along the ground, and leaves the ball
// lying where it stopped until he has it.
class FieldingPlay : public engine::Component {
public:
    std::vector<engine::Ref<Fielder>> fielders;
    engine::Ref<engine::GameObject> looseBall;  // the ball lying in the field
    engine::Ref<engine::GameObject> bowler;     // whose delivery the fielders walk in to

    void update() override;

private:
    engine::Ref<engine::GameObject> struck_;
    engine::Ref<Fielder> chaser_;
    engine::Vec2 spot_;
    bool boundary_ = false;
    bool flying_ = false;
    bool lying_ = false;
};

// The keeper crouches behind the stumps and comes up to take a ball that passes the bat.
class Keeper : public engine::Component {
public:
    void update() override;
    bool taking() const { return takingFor_ > 0; }

private:
    float takingFor_ = 0.0f;
};

// Builds the fielders and the fielding play; the keeper's figure goes under `keeperZone`.
void buildFielders(engine::World& w, engine::GameObject& keeperZone);

}  // namespace game
