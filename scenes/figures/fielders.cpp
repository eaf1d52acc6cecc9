/*
 * Moves the fielding side through each ball and builds its figures. Every frame FieldingPlay
 * passes the bowler's time since release to the fielders, and when a new struck ball runs along
 * the ground it sends the nearest one after it. Each Fielder then works through his own states,
 * and the play reads holdingBall() to know when to hide the ball lying in the field. The keeper
 * stands apart from this and watches the bowled ball's path himself.
 */
#include "scenes/figures/fielders.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/sprite.hpp"
#include "match/BallBehaviour.hpp"
#include "match/BallMotion.hpp"
#include "match/Singleton.hpp"
#include "scenes/art.hpp"
#include "scenes/figures/bowler.hpp"
#include "scenes/figures/fielding_kit.hpp"
#include "scenes/templates/ball_effects.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

namespace {

using engine::Vec2;

// World units at full scale. The box reaches 2.55 below its centre and the feet 2.25, so 0.3 of
// the drawing lies under them; the keeper's box leaves the same 0.3.
constexpr Vec2 kFielderBox{4.8f, 5.1f};
constexpr float kFielderFeetBelow = 2.25f;
constexpr Vec2 kKeeperBox{4.4f, 4.5f};
constexpr float kKeeperFeetBelow = 1.95f;
constexpr Vec2 kKeeperFeet{-10.6f, -3.7f};
constexpr float kRunSpeed = 6.0f;
// The walk-in lasts 0.8 seconds (-1.0 to -0.2), in which this speed covers 0.88 units, just enough
// for kWalkIn. Change one of these and check the others.
constexpr float kWalkSpeed = 1.1f;
constexpr float kWalkIn = 0.8f;  // how far in they walk with the bowler
// Seconds from the release: walking in from the start of the run-up, set just before
// the ball comes out, and standing easy again once the ball is dead.
constexpr double kWalkInStart = -1.0;
constexpr double kSetAt = -0.2;
constexpr double kSetUntil = 2.2;

// A ring for a right-hander: point, cover, mid-off and the deep fielders, with fine leg
// behind square (he faces the other way).
constexpr Vec2 kRing[] = {{-3.6f, -0.9f}, {-1.2f, 0.8f}, {3.6f, -0.4f}, {2.9f, 3.0f}, {7.2f, 3.4f}, {-8.2f, 1.6f}};
// In the order of kRing: the build indexes both with one counter and takes the first three as the
// close fielders.
const char* const kRingNames[] = {"point", "cover", "midOff", "deepCover", "longOff", "fineLeg"};

}  // namespace

// Full size up to y = -3.5, then 0.06 less per unit: at y = 3.4 it is 1 - 0.06 * 6.9 = 0.586. The
// floor of 0.5 is reached at about y = 4.83.
float Fielder::scaleAt(float y) { return std::clamp(1.0f - 0.06f * (y + 3.5f), 0.5f, 1.0f); }

// feet_ is the true position; the object's centre is derived from it with the scale, so the feet
// stay on their spot while the figure shrinks or grows.
void Fielder::place(const char* frame, bool facingRight) {
    float k = scaleAt(feet_.y);
    gameObject().localPosition = feet_ + Vec2{0, kFielderFeetBelow * k};
    if (auto* r = gameObject().getComponent<engine::SpriteRenderer>()) {
        r->sprite =
            fieldingFrame(frame, kFielderBox, kFielderFeetBelow, std::string(frame) == "fielder_throw", {-1.45f, 1.9f});
        r->size = kFielderBox * k;
        r->flipX = facingRight;
        // One step per unit of depth, higher for those lower on the screen: y = -0.9 gives 10, y =
        // 0.8 gives 9, y = 3.4 gives 6. A plain cast would round -0.9 to 0 and put the first two
        // level.
        r->sortingOrder = 9 - static_cast<int>(std::floor(feet_.y));
    }
    if (auto* shadow = gameObject().find("shadow")) shadow->localPosition = {0, -kFielderFeetBelow * k};
}

// Takes effect from any state, so a new ball can also call a fielder who is still on his way back.
void Fielder::chase(Vec2 spot, bool fetch) {
    target_ = spot;
    fetch_ = fetch;
    state_ = State::Chasing;
}

void Fielder::giveUp() {
    if (state_ == State::Chasing) state_ = State::Returning;
}

void Fielder::update() {
    // home is assigned after construction, so the feet can take it over only at the first update.
    if (!started_) {
        feet_ = home;
        started_ = true;
    }
    float dt = static_cast<float>(world().deltaTime());
    clock_ += dt;
    bool stride = std::fmod(clock_, 0.25f) < 0.125f;
    bool walkStep = std::fmod(clock_, 0.6f) < 0.3f;
    const bool homeFacesRight = home.x < kPlayerPos.x;
    switch (state_) {
        case State::Waiting: {
            // Standing easy between balls; walking in a few steps as the bowler runs in;
            // set (crouched close in, ready in the deep) as he lets go, until the ball
            // is dead; then back to his place.
            const double s = sinceRelease;
            const bool facingBat = feet_.x < kPlayerPos.x;
            // With a NaN time both range tests are false, so between balls he falls through to
            // walking home or standing.
            if (s >= kWalkInStart && s < kSetAt) {
                Vec2 toBat = kPlayerPos - home;
                // A point 0.8 units from home towards the bat. The minimum of 1 for the divisor
                // avoids dividing by zero for a home right at the bat.
                Vec2 in = home + toBat * (kWalkIn / std::max(toBat.length(), 1.0f));
                feet_ = Vec2::moveTowards(feet_, in, kWalkSpeed * dt);
                place(walkStep ? "fielder_walk1" : "fielder_walk2", facingBat);
            } else if (s >= kSetAt && s < kSetUntil) {
                place(close ? "fielder_crouch" : "fielder_ready", facingBat);
            } else if (!(feet_ == home)) {
                feet_ = Vec2::moveTowards(feet_, home, kWalkSpeed * dt);
                place(walkStep ? "fielder_walk1" : "fielder_walk2", home.x > feet_.x);
            } else {
                place("fielder_stand", homeFacesRight);
            }
            break;
        }
        case State::Chasing:
        case State::Returning: {
            Vec2 to = state_ == State::Chasing ? target_ : home;
            bool right = to.x > feet_.x;
            feet_ = Vec2::moveTowards(feet_, to, kRunSpeed * dt);
            place(stride ? "fielder_run1" : "fielder_run2", right);
            // Exact comparison: arrival depends on moveTowards ending on the target itself. A
            // chaser without `fetch` stays in Chasing here until giveUp() sends him back.
            if (feet_ == to) {
                if (state_ == State::Returning) {
                    state_ = State::Waiting;
                } else if (fetch_) {
                    state_ = State::Holding;
                    // From here the clock times the hold: Holding ends once it passes 0.6 seconds.
                    clock_ = 0.0f;
                }
            }
            break;
        }
        case State::Holding:
            place("fielder_throw", feet_.x < kPlayerPos.x);
            if (clock_ > 0.6f) state_ = State::Returning;
            break;
    }
}

void FieldingPlay::update() {
    auto& s = *Singleton::instance;
    if (!bowler.get())
        if (auto* b = world().findObjectOfType<Bowler>()) bowler = b->gameObject();
    const auto* b = bowler.get() ? bowler->getComponent<Bowler>() : nullptr;
    // NaN without a bowler or before his first delivery, which leaves the fielders standing easy.
    const double sinceRelease = b ? b->sinceRelease() : std::nan("");
    for (auto& f : fielders)
        if (auto* p = f.get()) p->sinceRelease = sinceRelease;
    engine::GameObject* ball = BallBehaviour::hitBall.get();
    // struck_ remembers the ball already dealt with, so the choice of a chaser is made once per
    // ball and not every frame.
    if (ball && ball != struck_.get()) {
        struck_ = ball;
        chaser_ = nullptr;
        // Along the ground: the nearest fielder goes for it (a four beats him to the rope).
        if (s.shotMoving && !StruckBallFlight::isLofted()) {
            spot_ = StruckBallFlight::targetOf(world(), ball->position());
            boundary_ = s.shot_score == 4;
            // Measured from where the fielders are now, not from their homes; on a tie the earlier
            // in the list goes.
            float best = 1e9f;
            for (auto& f : fielders)
                if (auto* p = f.get(); p && Vec2::distance(p->feet(), spot_) < best) {
                    best = Vec2::distance(p->feet(), spot_);
                    chaser_ = p;
                }
            if (auto* c = chaser_.get()) c->chase(spot_ - Vec2{0, 0.05f}, !boundary_);
        }
    }
    // The ball stopped: it lies there until the fielder has it; a four is gone.
    Fielder* c = chaser_.get();
    // flying_ turns the ball's disappearance into a single event: the branch below runs only in
    // the first frame without it. A lofted ball has no chaser, so nothing is left lying.
    if (ball) {
        flying_ = true;
    } else if (flying_) {
        flying_ = false;
        if (c && boundary_) c->giveUp();
        lying_ = c && !boundary_;
    }
    if (lying_ && (!c || c->holdingBall())) lying_ = false;
    if (auto* l = looseBall.get()) {
        l->setActive(lying_);
        l->localPosition = spot_;
    }
}

void Keeper::update() {
    float dt = static_cast<float>(world().deltaTime());
    auto* ball = BallMotion::latest(world());
    // Path points are relative to the release point, hence the added kRelease.x. Only a path
    // ending more than one unit beyond the stumps brings him up.
    bool coming = ball && !ball->gameObject().isDestroyed() && ball->timeToContact() < 0.1f && !ball->path.empty() &&
                  ball->path.back().position.x + BallBehaviour::kRelease.x < kStumpsPos.x - 1.0f;
    // Refreshed while the ball is coming, so the taking pose lasts another 0.6 seconds after it
    // has gone.
    if (coming)
        takingFor_ = 0.6f;
    else
        takingFor_ = std::max(0.0f, takingFor_ - dt);
    if (auto* r = gameObject().getComponent<engine::SpriteRenderer>()) {
        bool take = takingFor_ > 0;
        // The ball is in his gloves once it has reached him (it is gone then).
        bool inGloves = take && !(ball && !ball->gameObject().isDestroyed());
        r->sprite = take ? fieldingFrame(inGloves ? "keeper_take" : "keeper_reach", kKeeperBox, kKeeperFeetBelow,
                                         inGloves, {2.06f, 0.36f})
                         : fieldingFrame("keeper_crouch", kKeeperBox, kKeeperFeetBelow);
    }
}

void buildFielders(engine::World& w, engine::GameObject& keeperZone) {
    auto& team = w.create("Fielders");
    auto& play = team.addComponent<FieldingPlay>();
    for (std::size_t i = 0; i < std::size(kRing); ++i) {
        auto& o = w.create(kRingNames[i], &team);
        o.tag = "Fielder";
        auto& r = o.addComponent<engine::SpriteRenderer>();
        r.color = engine::Color::white();
        art::addDrawing(w, "shadow", &o, art::image("shadow", engine::ShapeKind::Circle), {0, 0},
                        Vec2{1.8f, 0.3f} * Fielder::scaleAt(kRing[i].y), 4, engine::Color{0, 0, 0, 0.35f});
        auto& f = o.addComponent<Fielder>();
        f.home = kRing[i];
        f.close = i < 3;
        // Places and dresses him at once, before the first frame; home, the renderer and the
        // shadow must be there by now.
        f.update();
        play.fielders.push_back(f);
    }
    auto& lying = art::addDrawing(w, "looseBall", &team, art::image("ball", engine::ShapeKind::Circle), {},
                                  {0.26f, 0.26f}, 8, engine::Color::rgb(200, 30, 40));
    lying.setActive(false);
    play.looseBall = lying;

    // The keeper: his figure under the keeper's trigger, which covers everything behind
    // the wicket.
    auto& keeper = w.create("keeper", &keeperZone);
    // The keeper is a child of the zone, so its position is taken off again to leave his feet at
    // kKeeperFeet. His centre comes out at y = -3.7 + 1.95 = -1.75.
    keeper.localPosition = kKeeperFeet + Vec2{0, kKeeperFeetBelow} - keeperZone.localPosition;
    auto& r = keeper.addComponent<engine::SpriteRenderer>();
    r.size = kKeeperBox;
    r.color = engine::Color::white();
    r.sortingOrder = 9;
    art::addDrawing(w, "shadow", &keeper, art::image("shadow", engine::ShapeKind::Circle), {0.6f, -kKeeperFeetBelow},
                    {2.2f, 0.34f}, 4, engine::Color{0, 0, 0, 0.35f});
    keeper.addComponent<Keeper>().update();
}

}  // namespace game
