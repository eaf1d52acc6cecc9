#pragma once

// The size an SVG drawing declares for itself: the root element's width and height
// (plain numbers or pixels), else its viewBox's. Art is drawn in the 1280 x 720
// reference view at this size, so a backend rasterises it at this size times the
// window's scale. Reads the opening tag only; nothing is fetched or followed.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct SvgSize {
    float width = 0, height = 0;
};

// Nothing when there is no <svg> tag or neither a usable width and height nor a viewBox
// (sizes in other units than px, percentages, zero or negative).
std::optional<SvgSize> svgDocumentSize(std::string_view svg);

// The same drawing declaring itself `width` x `height` pixels, stretched to fill them
// (preserveAspectRatio="none"; a viewBox is added from the declared size when it has
// none), so that a rasteriser that keeps the declared proportions draws it at exactly
// that size. Only the opening tag changes. Nothing when the drawing has no usable size.
std::optional<std::string> svgResized(std::string_view svg, int width, int height);

}  // namespace engine
