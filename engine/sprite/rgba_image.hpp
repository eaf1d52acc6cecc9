#pragma once

// A bitmap in memory: rows top to bottom, four bytes a pixel (red, green, blue, alpha),
// colour not premultiplied by alpha. What the SVG rasteriser gives, what the atlas
// packer takes and makes, and what a decoded picture is (engine::Picture).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    // A fully transparent image of the given size.
    static RgbaImage blank(int w, int h) {
        return {w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)};
    }

    bool valid() const {
        return width > 0 && height > 0 &&
               rgba.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
    std::uint8_t* pixel(int x, int y) {
        return rgba.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
};

}  // namespace engine
