#pragma once

// Overlays drawn above every canvas: the device's dialogs, the share sheet and the ad
// placeholders. The app paints them each frame through this small immediate-mode
// interface, so the engine needs to know nothing of the services behind them.
// Coordinates are canvas units (1280 x 720, origin at the centre, y up).

#include <functional>
#include <string>

#include "engine/color.hpp"
#include "engine/ui/widgets.hpp"

namespace engine {

class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    virtual void fill(CanvasRect rect, Color color) = 0;
    virtual void outline(CanvasRect rect, Color color, float thickness) = 0;
    virtual void text(CanvasRect rect, const std::string& text, float fontSize, Color color,
                      TextAlign align = TextAlign::Center, bool bold = false) = 0;
    // A labelled button; a tap inside it in the next frame runs `onTap`.
    virtual void button(CanvasRect rect, const std::string& label, Color fill, Color textColor,
                        std::function<void()> onTap) = 0;
    // A modal overlay is open: taps that miss its buttons go nowhere.
    virtual void blockTaps() = 0;
};

using OverlayPaint = std::function<void(OverlayPainter&)>;

// A button an overlay drew: a tap inside `rect` (canvas units) runs `onTap`.
struct TapRegion {
    CanvasRect rect;
    std::function<void()> onTap;
};

}  // namespace engine
