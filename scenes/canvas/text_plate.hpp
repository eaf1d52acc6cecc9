#pragma once

// A dark plate behind a label that is empty most of the time (a chase's "need N runs in
// M"): shown only while the label has text, so a label over the bright stands stays
// readable and an empty one leaves no bare plate behind.

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace game {

class PlateWhileText : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    engine::Ref<engine::GameObject> plate;
    void update() override;
};

// A plate card under `parent`, made before the label that goes over it, and the
// component (on `parent`) that shows it while `label` has text.
engine::GameObject& addPlateFor(engine::World& w, engine::GameObject& parent, engine::Vec2 pos, engine::Vec2 size,
                                engine::Color tint);
void showPlateWhileText(engine::GameObject& plate, engine::Text& label);

}  // namespace game
