#include "scenes/templates/empty1.hpp"

#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "match/Hitter.hpp"
#include "scenes/figures/batsman_parts.hpp"
#include "scenes/templates/struck_ball.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::AnimTrack;

// The bat at rest: grounded in front of the back foot, the hands at the hips.
constexpr engine::Vec2 kBatRest{0.3f, 0.05f};
constexpr float kBatRestAngle = 20.0f;
constexpr float kShirtY = kShirtAt.y;
constexpr float kFaceY = kFaceAt.y;
constexpr float kHelmetY = kHelmetAt.y;
constexpr float kShirtX = kShirtAt.x;
constexpr float kFaceX = kFaceAt.x;
constexpr float kHelmetX = kHelmetAt.x;
// The bat in the hitting window: in front of the pads, across the bat line.
constexpr float kBatHitX = kBatLineX - kPlayerPos.x;

AnimTrack track(std::string path, AnimProperty p, std::vector<engine::Keyframe> keys) {
    return AnimTrack{std::move(path), p, std::move(keys)};
}

// A stance: the bat held at rest with a slight waggle, its trigger off.
std::shared_ptr<AnimationClip> stance(std::string name, float batX, float waggle) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = 1.0f;
    c->loop = true;
    c->tracks = {
        track("bat", AnimProperty::PositionX, {{0, batX}}),
        track("bat", AnimProperty::PositionY, {{0, kBatRest.y}}),
        track("bat", AnimProperty::Rotation,
              {{0, kBatRestAngle}, {0.5f, kBatRestAngle + waggle}, {1.0f, kBatRestAngle}}),
        track("bat", AnimProperty::ColliderEnabled, {{0, 0}}),
        track("shirt", AnimProperty::PositionY, {{0, kShirtY}, {0.5f, kShirtY - 0.03f}, {1.0f, kShirtY}}),
        track("face", AnimProperty::PositionY, {{0, kFaceY}, {0.5f, kFaceY - 0.03f}, {1.0f, kFaceY}}),
        track("helmet", AnimProperty::PositionY, {{0, kHelmetY}, {0.5f, kHelmetY - 0.03f}, {1.0f, kHelmetY}}),
        // Square again after a shot.
        track("shirt", AnimProperty::PositionX, {{0, kShirtX}}),
        track("face", AnimProperty::PositionX, {{0, kFaceX}}),
        track("helmet", AnimProperty::PositionX, {{0, kHelmetX}}),
        track("shirt", AnimProperty::Rotation, {{0, 0}}),
    };
    return c;
}

// How a swing looks; its timing is the same for every swing.
struct SwingStyle {
    const char* name;
    float bodyDip;      // crouch of the upper body through the shot
    float finishAngle;  // bat angle at the end of the follow-through
    engine::Vec2 finish;
    float lean;  // the upper body into the shot (forward is +x) at the follow-through
    float turn;  // the shoulders' turn (degrees, forward is negative) at the follow-through
};

// A part's sideways lean through a swing; `k`: how much of the lean it takes (the head
// moves further than the chest).
AnimTrack lean(const char* part, float x, const SwingStyle& s, float k) {
    return track(part, AnimProperty::PositionX,
                 {{0, x},
                  {0.2f, x - 0.06f * k},
                  {kBatWindowEnd, x + s.lean * 0.7f * k},
                  {0.62f, x + s.lean * k},
                  {1.0f, x + s.lean * k},
                  {kSwingLength, x}});
}

std::shared_ptr<AnimationClip> swing(const SwingStyle& s) {
    const float len = kSwingLength;
    auto c = std::make_shared<AnimationClip>();
    c->name = s.name;
    c->length = len;
    c->loop = false;
    c->tracks = {
        // Back-lift, down through the line of the ball while the trigger is on, follow-through, back to rest.
        // Only the keys of the trigger's window decide contact; the rest is how it looks.
        track("bat", AnimProperty::PositionX,
              {{0, kBatRest.x},
               {0.2f, -0.45f},
               {kBatWindowStart, kBatHitX},
               {kBatWindowEnd, kBatHitX + 0.05f},
               {0.62f, s.finish.x},
               {1.0f, s.finish.x},
               {len, kBatRest.x}}),
        track("bat", AnimProperty::PositionY,
              {{0, kBatRest.y},
               {0.2f, 1.75f},
               {kBatWindowStart, -0.05f},
               {kBatWindowEnd, -0.15f},
               {0.62f, s.finish.y},
               {1.0f, s.finish.y},
               {len, kBatRest.y}}),
        track("bat", AnimProperty::Rotation,
              {{0, kBatRestAngle},
               {0.2f, 125},
               {kBatWindowStart, -5},
               {kBatWindowEnd, -35},
               {0.62f, s.finishAngle},
               {1.0f, s.finishAngle},
               {len, kBatRestAngle}}),
        track("bat", AnimProperty::ColliderEnabled, {{0, 0}, {kBatWindowStart, 1}, {kBatWindowEnd, 0}}),
        track("shirt", AnimProperty::PositionY,
              {{0, kShirtY}, {kBatWindowStart, kShirtY - s.bodyDip}, {1.0f, kShirtY - s.bodyDip}, {len, kShirtY}}),
        track("face", AnimProperty::PositionY,
              {{0, kFaceY}, {kBatWindowStart, kFaceY - s.bodyDip}, {1.0f, kFaceY - s.bodyDip}, {len, kFaceY}}),
        track("helmet", AnimProperty::PositionY,
              {{0, kHelmetY}, {kBatWindowStart, kHelmetY - s.bodyDip}, {1.0f, kHelmetY - s.bodyDip}, {len, kHelmetY}}),
        // The body follows the bat: a little back with the back-lift, into the shot
        // through the contact, round with the follow-through, and back to the stance.
        lean("shirt", kShirtX, s, 0.6f),
        lean("face", kFaceX, s, 1.0f),
        lean("helmet", kHelmetX, s, 1.0f),
        track("shirt", AnimProperty::Rotation,
              {{0, 0}, {0.2f, 4}, {kBatWindowEnd, s.turn * 0.5f}, {0.62f, s.turn}, {1.0f, s.turn}, {len, 0}}),
    };
    // Poses held after the contact: a single freezes at the first two, a two at the third,
    // a three at the fourth (the batting component decides by the runs).
    c->events = {{0.50f, "Pos1"}, {0.55f, "Pos2"}, {0.62f, "Pos3"}, {0.70f, "Pos4"}};
    return c;
}

const SwingStyle kSwings[] = {
    {"Plate", 0.08f, 10.0f, {1.1f, -0.2f}, 0.14f, -6.0f},        // a dab into the off side
    {"Scoop", 0.55f, 160.0f, {-0.4f, 2.3f}, -0.1f, 10.0f},       // over the shoulder, behind the wicket
    {"helicopter", 0.15f, -300.0f, {0.3f, 2.5f}, 0.08f, 8.0f},   // whipped round over the head
    {"backfoot", 0.0f, -100.0f, {1.0f, 1.8f}, -0.12f, 6.0f},     // pull off the back foot
    {"SittingHit", 0.5f, -80.0f, {1.3f, 1.1f}, 0.22f, -10.0f},   // down on one knee
    {"StandingHit", 0.0f, -120.0f, {0.8f, 2.3f}, 0.18f, -8.0f},  // drive, standing tall
};

const char* const kParameters[] = {"Plate",      "Scoop",       "helicopter", "backfoot",
                                   "SittingHit", "StandingHit", "hit",        "frontfoot"};

}  // namespace

engine::GameObject& makeEmpty1(engine::World& w) {
    auto& root = w.create("Empty1");
    root.tag = "Player";

    // Renderers in hierarchy order: 0 and 1 keep their colours, 2 to 6 take the kit.
    auto& bat = addBatsmanParts(w, root, kBatRest, kBatRestAngle);
    // The bat's trigger covers the heights at which the balls cross the bat line; the
    // swing clips switch it on only for the hitting window.
    auto& trigger = bat.addComponent<engine::BoxCollider2D>();
    trigger.size = {0.5f, 1.9f};
    trigger.reportTo = root.ref();
    trigger.setEnabled(false);

    auto& anim = root.addComponent<engine::Animator>();
    anim.states["idle"] = stance("idle", kBatRest.x, 4.0f);
    anim.states["FrontfootIdle"] = stance("FrontfootIdle", kBatRest.x + 0.15f, 8.0f);
    for (const auto& s : kSwings) {
        anim.states[s.name] = swing(s);
        anim.transitions.push_back({"", s.name, {{s.name, true}}, false});
        anim.transitions.push_back({s.name, "idle", {{s.name, false}}, false});
    }
    anim.transitions.push_back({"idle", "FrontfootIdle", {{"frontfoot", true}}, false});
    anim.transitions.push_back({"FrontfootIdle", "idle", {{"frontfoot", false}}, false});
    for (const char* p : kParameters) anim.defaultParameters[p] = false;
    anim.defaultState = "idle";

    auto& hitter = root.addComponent<Hitter>();
    hitter.player_anim = anim;
    hitter.player = root.ref();
    hitter.hitBallTemplate = makeHitBall;
    return root;
}

}  // namespace game
