#pragma once

// Tells the player how his press was timed: at contact "Perfect", "Good", "Early" or
// "Late" by how far the press was from the right moment, and on a miss "Early" or
// "Late" by which side it fell (no press at all is late). It only watches: the press
// goes to the batting component as before.

#include <string>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "match/BallMotion.hpp"

namespace game {

class TimingFeedback : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    float showFor = 0.9f;

    void update() override;

    // The word for a press `offset` seconds from the right moment (negative: early).
    static std::string WordFor(float offset, bool met);
    // The last press's offset, while its ball is in play.
    float lastOffset() const { return offset_; }

private:
    void show(const std::string& word);

    engine::Ref<BallMotion> ball_;
    engine::Ref<engine::GameObject> struck_;
    bool pressed_ = false;
    bool settled_ = true;
    float offset_ = 0.0f;
    float shownFor_ = 0.0f;
    bool wasHit_ = false;
};

}  // namespace game
