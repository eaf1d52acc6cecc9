#pragma once

// A run-zone trigger: catches a struck ball on its way to its run point, earns the coins
// of its runs, shows the pop-up and asks for the next delivery a second later.

#include "engine/anim/animator.hpp"
#include "engine/world.hpp"

namespace game {

class Scorer : public engine::Component {
public:
    Scorer();

    engine::Ref<engine::Animator> player;
    engine::Ref<engine::GameObject> scr1, scr2, scr3, scr4, scr6;

    void onTriggerEnter(engine::GameObject& other) override;
    void GetReadyForNextBall();
    void ResetPlayer();
};

}  // namespace game
