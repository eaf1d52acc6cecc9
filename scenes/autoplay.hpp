#pragma once

// The autoplay bot of the automation port: presses hit at the right moment of every
// delivery, through the same Hitter::Hit as the hit button. It reads the released
// ball's known motion and presses when the ball is the swing's lead time from the bat.

#include "engine/object.hpp"
#include "match/BallMotion.hpp"

namespace game {

class AutoPlay : public engine::Component {
public:
    // The port's `autoplay on|off`, for the world it runs in.
    static bool enabled(engine::World& world);
    static void setEnabled(engine::World& world, bool on);

    void update() override;

private:
    engine::Ref<BallMotion> pressedFor_;
};

}  // namespace game
