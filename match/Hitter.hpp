#pragma once

// The batting component on the batsman: turns the player's hit into a swing chosen by
// the delivery kind, and a ball that meets the bat into a struck ball with its runs.
// Whether bat and ball meet is decided by the swing animation, which carries the bat's
// trigger through the ball's path for a short window.

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/routine.hpp"
#include "engine/world.hpp"

namespace game {

class Hitter : public engine::Component {
public:
    Hitter();

    // ---- template settings ----
    engine::Ref<engine::Animator> player_anim;
    engine::Template hitBallTemplate;
    engine::Ref<engine::GameObject> player;

    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::GameObject& other) override;

    void Hit();
    void Pos1();
    void Pos2();
    void Pos3();
    void Pos4();
    void DeactivatePlayer();

private:
    engine::Routine ResetShots(std::string anim);
    void Swing(const std::string& parameter);
    void FreezeWhen(int runs);
};

}  // namespace game
