#pragma once

// The batsman's drawn parts, shared by the striker ("Empty1") and the non-striker. The
// parts are drawn in white and greys and tinted: renderers in hierarchy order are the
// shadow and the face (as drawn), then helmet, shirt, trousers, pads and gloves (the
// side's kit colours), then the bat and the arm.

#include "engine/world.hpp"

namespace game {

// Part layout in the batsman's own units: his feet are 1 unit below his origin.
inline constexpr engine::Vec2 kShirtAt{0.0f, 1.6f};
inline constexpr engine::Vec2 kFaceAt{0.1f, 2.62f};
inline constexpr engine::Vec2 kHelmetAt{0.08f, 2.8f};
inline constexpr float kFeetY = -1.0f;

// Adds the parts under `root`, the bat at `bat` (local) turned by `batAngle`. With
// `mirrored` the figure faces left. Returns the bat.
engine::GameObject& addBatsmanParts(engine::World& w, engine::GameObject& root, engine::Vec2 bat, float batAngle,
                                    bool mirrored = false);

// Keeps the gloves on the bat's handle and the arm between the shoulder and the gloves;
// on the batsman's root. While `running`, the legs take turns in their running frames.
class BatsmanPose : public engine::Component {
public:
    bool mirrored = false;
    bool running = false;
    void update() override;

private:
    float runClock_ = 0.0f;
};

}  // namespace game
