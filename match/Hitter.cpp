/*
 * Turns a hit press into a swing, and a bat contact into runs and a struck ball. Hit picks the
 * animator parameter from the delivery kind in the shared game state and, for a first-kind
 * delivery, leaves a pending-swing flag there. onTriggerEnter uses up that flag, draws the runs
 * and replaces the bowled ball, and the Pos operations then compare those runs to decide where the
 * animation stops. ResetShots clears the swing 1.2 seconds after it began.
 */
#include "match/Hitter.hpp"

#include "engine/log.hpp"
#include "match/BallBehaviour.hpp"
#include "match/ShotDraw.hpp"
#include "match/Singleton.hpp"

namespace game {

Hitter::Hitter() {
    defineOperation("Hit", [this] { Hit(); });
    defineOperation("Pos1", [this] { Pos1(); });
    defineOperation("Pos2", [this] { Pos2(); });
    defineOperation("Pos3", [this] { Pos3(); });
    defineOperation("Pos4", [this] { Pos4(); });
    defineOperation("DeactivatePlayer", [this] { DeactivatePlayer(); });
}

void Hitter::start() { Singleton::instance->plate_shot = false; }

void Hitter::fixedUpdate() {
    if (world().input().getButtonDown("Frontfoot")) Hit();
}

void Hitter::Swing(const std::string& parameter) {
    if (auto* anim = player_anim.get()) anim->setBool(parameter, true);
    startRoutine(ResetShots(parameter));
}

void Hitter::Hit() {
    auto& s = *Singleton::instance;
    engine::log::info(std::string("hit is ") + (s.hit ? "True" : "False"));
    // Latches the first press, so further presses do nothing until the flag is cleared, as
    // ClearDelivery does.
    if (s.hit) return;
    s.hit = true;
    if (s.type1) {
        Contact swing = drawKindOneSwing(world().random());
        if (swing == Contact::Plate) {
            s.plate_shot = true;
            Swing("Plate");
        } else if (swing == Contact::Scoop) {
            s.scoop_shot = true;
            Swing("Scoop");
        } else {
            s.helicopter_shot = true;
            Swing("helicopter");
        }
    } else if (s.type2) {
        Swing("backfoot");
    } else if (s.type3) {
        Swing("SittingHit");
    } else if (s.type4) {
        Swing("StandingHit");
    }
    // No kind yet (the press came before the delivery was chosen): the hit is used up.
    s.count_score = true;
}

// The parameter name is taken by value because the routine outlives Swing's caller, and a
// reference could dangle after the wait.
engine::Routine Hitter::ResetShots(std::string anim) {
    co_await engine::wait(1.2);
    auto& s = *Singleton::instance;
    if (auto* a = player_anim.get()) {
        a->setBool(anim, false);
        a->speed = 1.0f;
    }
    s.plate_shot = false;
    s.scoop_shot = false;
    // A helicopter swing that missed must not turn the next contact into a 4 or 6.
    s.helicopter_shot = false;
}

void Hitter::onTriggerEnter(engine::GameObject& other) {
    engine::log::info("hit");
    if (other.tag != "Ball") return;
    auto& s = *Singleton::instance;
    Contact kind = Contact::Ordinary;
    if (s.plate_shot) {
        // The pending flag (plate_shot) is used up here, so one swing can't colour two contacts,
        // and the contact flag (plateShot) takes over.
        s.plate_shot = false;
        s.plateShot = true;
        kind = Contact::Plate;
    } else if (s.scoop_shot) {
        s.scoop_shot = false;
        s.scoopShot = true;
        kind = Contact::Scoop;
    } else if (s.helicopter_shot) {
        s.helicopter_shot = false;
        kind = Contact::Helicopter;
    }
    s.shot_score = drawRuns(world().random(), kind);
    // A scoop has its own ball path (scoopShot); the others fly to their run zone.
    if (kind != Contact::Scoop) s.shotMoving = true;
    s.shot_point = 1;
    engine::log::info(std::string("contact: ") + contactName(kind) + " " + std::to_string(s.shot_score));
    // The struck ball takes the old ball's position, so it must be created before the old one is
    // destroyed.
    if (hitBallTemplate) BallBehaviour::hitBall = world().instantiate(hitBallTemplate, other.position());
    world().destroy(other);
}

void Hitter::FreezeWhen(int runs) {
    if (Singleton::instance->shot_score != runs) return;
    if (auto* p = player.get())
        if (auto* anim = p->getComponent<engine::Animator>()) anim->speed = 0.0f;
}

// Pos1 and Pos2 both stop the animation for 1 run. With 3 runs drawn, the first three do nothing
// and Pos4 sets the speed to 0; a 4 or 6 is never stopped here.
void Hitter::Pos1() { FreezeWhen(1); }
void Hitter::Pos2() { FreezeWhen(1); }
void Hitter::Pos3() { FreezeWhen(2); }
void Hitter::Pos4() { FreezeWhen(3); }

void Hitter::DeactivatePlayer() {
    if (auto* a = player_anim.get()) a->setBool("hit", false);
    engine::setActive(player, false);
}

}  // namespace game
