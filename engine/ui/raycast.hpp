#pragma once

// Pointer hits on the UI. Canvases are visited by sort order (creation order among
// equals), each object's subtree in drawing order, so the last hit is the one drawn on
// top. Nested canvases draw by their own order. Inactive and destroyed objects are
// skipped; the raycast targets are Graphics with raycastTarget set.
//
// Clicks are delivered by the backend or the automation port between frames, not by
// the frame itself.

#include "engine/vec.hpp"

namespace engine {

class World;
class GameObject;

// The topmost raycast target under a canvas point, or null.
GameObject* raycast(const World& world, Vec2 canvasPoint);

// A click at a canvas point: the topmost raycast target takes it and hands it to the
// nearest enabled Button at or above it. Returns the object that took the click.
GameObject* click(World& world, Vec2 canvasPoint);

}  // namespace engine
