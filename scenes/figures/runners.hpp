#pragma once

// The non-striker at the bowler's end, and the two batsmen running the runs of a shot
// hit along the ground: one length of the pitch per run, crossing in the middle. After
// an odd number they have changed ends; the two wear the same kit, so they change back
// unseen and the striker faces the next ball from his own place.

#include "engine/world.hpp"

namespace game {

class RunBetweenWickets : public engine::Component {
public:
    engine::Ref<engine::GameObject> nonStriker;
    engine::Vec2 strikerHome;
    engine::Vec2 nonStrikerHome;

    void update() override;
    bool running() const { return runs_ > 0; }

private:
    void dressNonStriker(engine::GameObject& striker);
    void setRunning(engine::GameObject* batsman, bool on);

    engine::Ref<engine::GameObject> struck_;
    engine::Ref<engine::GameObject> dressedFrom_;
    int runs_ = 0;
    float clock_ = 0.0f;
    float speed_ = 0.0f;
};

// The non-striker's figure and the running; `strikerHome` is where the batsman stands.
void buildRunners(engine::World& w, engine::Vec2 strikerHome);

}  // namespace game
