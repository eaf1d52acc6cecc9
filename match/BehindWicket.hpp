#pragma once

// The keeper trigger: catches a bowled ball that passed the bat. A dot ball.

#include "engine/anim/animator.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "match/OverDisplay.hpp"

namespace game {

class BehindWicket : public engine::Component {
public:
    BehindWicket();

    engine::Ref<engine::Animator> player;
    OverDisplay scoreText_list;
    engine::Ref<engine::Text> txt_toWin;

    void onTriggerEnter(engine::GameObject& other) override;
    void GetReadyForNextBall();
    void ResetPlayer();
};

}  // namespace game
