/*
 * Builds the batsman as separate tinted drawings under one root and re-poses them on each update.
 * Only the bat's position and angle lead: BatsmanPose works out the hands from them, then sets the
 * gloves and stretches the arm from the shirt to the hands. Parts are found by name, so the names
 * given here and those looked up in update must agree.
 */
#include "scenes/figures/batsman_parts.hpp"

#include <cmath>

#include "engine/render/sprite.hpp"
#include "scenes/art.hpp"

namespace game {

namespace {

using engine::Color;
using engine::ShapeKind;
using engine::Vec2;

constexpr float kHandleUp = 0.62f;      // the hands on the bat, from its centre
constexpr Vec2 kShoulder{0.12f, 0.5f};  // from the shirt's centre

Vec2 mirror(Vec2 v, bool m) { return m ? Vec2{-v.x, v.y} : v; }

// Positions are given for the unmirrored figure; mirroring negates x and flips the drawing, so
// callers pass the same numbers for both sides.
engine::GameObject& addPart(engine::World& w, const char* name, engine::GameObject& root, engine::SpriteRef sprite,
                            Vec2 at, Vec2 size, int order, Color tint, bool mirrored) {
    auto& o = art::addDrawing(w, name, &root, std::move(sprite), mirror(at, mirrored), size, order, tint);
    o.getComponent<engine::SpriteRenderer>()->flipX = mirrored;
    return o;
}

}  // namespace

engine::GameObject& addBatsmanParts(engine::World& w, engine::GameObject& root, Vec2 bat, float batAngle,
                                    bool mirrored) {
    using art::image;
    // The order of these calls sets the order of the children, while the sorting number decides
    // what covers what: the trousers are made after the shirt yet lie beneath it.
    addPart(w, "shadow", root, image("shadow", ShapeKind::Circle), {0.1f, kFeetY}, {2.0f, 0.32f}, 10,
            Color{0, 0, 0, 0.4f}, mirrored);
    // The face is drawn in its own colours; its stand-in is skin coloured.
    addPart(w, "face", root,
            image("bat_face", {{ShapeKind::Circle, {0, 0}, {0.9f, 0.9f}, Color::rgb(214, 166, 122), {}}}), kFaceAt,
            {0.7f, 0.73f}, 14, Color::white(), mirrored);
    addPart(w, "helmet", root, image("bat_helmet", ShapeKind::Circle), kHelmetAt, {0.9f, 0.7f}, 15,
            Color::rgb(20, 40, 120), mirrored);
    addPart(w, "shirt", root, image("bat_shirt", ShapeKind::Rect), kShirtAt, {1.0f, 1.5f}, 12, Color::rgb(40, 90, 200),
            mirrored);
    addPart(w, "trousers", root, image("bat_trousers", ShapeKind::Rect), {0.0f, 0.4f}, {1.0f, 1.04f}, 11,
            Color::rgb(230, 230, 230), mirrored);
    addPart(w, "pads", root, image("bat_pads", ShapeKind::Rect), {0.0f, -0.48f}, {1.1f, 1.04f}, 13,
            Color::rgb(245, 245, 245), mirrored);
    // This position is only a start; the pose moves the gloves to the bat's handle.
    addPart(w, "gloves", root, image("bat_gloves", ShapeKind::Circle), {0.3f, 0.7f}, {0.36f, 0.36f}, 19,
            Color::rgb(250, 200, 40), mirrored);
    auto& b = addPart(w, "bat", root,
                      image("bat", {{ShapeKind::Rect, {0, -0.12f}, {0.85f, 0.74f}, Color::rgb(222, 184, 120), {}},
                                    {ShapeKind::Rect, {0, 0.37f}, {0.36f, 0.26f}, Color::rgb(30, 30, 30), {}}}),
                      bat, {0.28f, 1.9f}, 16, Color::white(), mirrored);
    // A mirror image turns the other way, so the angle changes sign along with x.
    b.localRotation = mirrored ? -batAngle : batAngle;
    addPart(w, "arm", root, image("bat_arm", ShapeKind::Rect), kShirtAt, {1.0f, 0.24f}, 18, Color::rgb(40, 90, 200),
            mirrored);
    auto& pose = root.addComponent<BatsmanPose>();
    pose.mirrored = mirrored;
    return b;
}

void BatsmanPose::update() {
    auto& root = gameObject();
    engine::GameObject* bat = root.find("bat");
    engine::GameObject* gloves = root.find("gloves");
    engine::GameObject* arm = root.find("arm");
    engine::GameObject* shirt = root.find("shirt");
    // If one of these four is missing the whole pose is skipped, the legs included.
    if (!bat || !gloves || !arm || !shirt) return;
    float r = bat->localRotation * 3.14159265f / 180.0f;
    // The handle's offset is turned with the bat: at 0 degrees the hands are 0.62 straight above
    // its centre, at 90 degrees 0.62 to its left.
    Vec2 hands = bat->localPosition + Vec2{-std::sin(r) * kHandleUp, std::cos(r) * kHandleUp};
    gloves->localPosition = hands;
    // Only the shoulder needs mirroring here, as the bat's position and angle are already those of
    // the mirrored figure.
    Vec2 shoulder = shirt->localPosition + mirror(kShoulder, mirrored);
    Vec2 d = hands - shoulder;
    // The arm is centred halfway and turned along the line to the hands. With the shoulder at
    // (0.12, 2.1) and the hands at (0.72, 1.3), the centre is (0.42, 1.7), the angle about -53
    // degrees and the length 1.1.
    arm->localPosition = shoulder + d * 0.5f;
    arm->localRotation = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
    if (auto* ar = arm->getComponent<engine::SpriteRenderer>()) {
        // The extra 0.1 makes the arm overlap both ends, and the minimum keeps it from vanishing
        // when the hands come close to the shoulder.
        ar->size.x = std::max(0.3f, d.length() + 0.1f);
        // The angle already carries the direction, so the flip set by addPart for a mirrored
        // figure is cleared.
        ar->flipX = false;
    }
    // The arm is the shirt's sleeve: it wears the shirt's colour.
    if (auto* sr = shirt->getComponent<engine::SpriteRenderer>())
        if (auto* ar = arm->getComponent<engine::SpriteRenderer>()) ar->color = sr->color;

    // Legs: stand, or two running frames in turn.
    const char* pads = "bat_pads";
    const char* trousers = "bat_trousers";
    if (running) {
        runClock_ += static_cast<float>(world().deltaTime());
        // Each frame lasts 0.12 s of a 0.24 s cycle: at 0.30 s the remainder is 0.06, so the first
        // frame shows.
        bool first = std::fmod(runClock_, 0.24f) < 0.12f;
        pads = first ? "bat_pads_run1" : "bat_pads_run2";
        trousers = first ? "bat_trousers_run1" : "bat_trousers_run2";
    } else {
        // Resetting the clock makes the next run start from the first frame.
        runClock_ = 0.0f;
    }
    if (auto* p = root.find("pads"))
        if (auto* pr = p->getComponent<engine::SpriteRenderer>()) pr->sprite = art::image(pads, ShapeKind::Rect);
    if (auto* t = root.find("trousers"))
        if (auto* tr = t->getComponent<engine::SpriteRenderer>()) tr->sprite = art::image(trousers, ShapeKind::Rect);
}

}  // namespace game
