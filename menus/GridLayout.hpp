#pragma once

// Lays out the live children of its object in a grid of equal cells, row by row from the
// top left, centred on the object. Runs every frame, so entries added or removed by a
// list rebuild find their places at once.

#include "engine/object.hpp"

namespace game {

class GridLayout : public engine::Component {
public:
    int columns = 4;
    engine::Vec2 cellSize{250.0f, 120.0f};
    engine::Vec2 spacing{20.0f, 20.0f};
    bool includeInactive = false;

    void update() override { Arrange(); }
    void Arrange();
};

}  // namespace game
