#pragma once

// Marks a root object whose subtree does not move: the window backend draws the world
// renderers under it into a texture once per window size (and again after markDirty),
// and copies that texture to the screen each frame instead of drawing them all again.
//
// A static layer is drawn below every other world renderer, whatever their sorting
// orders; inside it the renderers keep their own order. What changes under it (a
// renderer moved, recoloured, switched on or off) shows only after markDirty(). The
// camera is fixed, so the view does not move under it either. Headless, nothing is drawn
// and this does nothing.

#include <cstdint>

#include "engine/object.hpp"

namespace engine {

class StaticLayer : public Component {
public:
    // Redraw the layer's texture before the next frame is shown.
    void markDirty() { ++version_; }
    std::uint64_t version() const { return version_; }

private:
    std::uint64_t version_ = 0;
};

}  // namespace engine
