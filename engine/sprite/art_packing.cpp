/*
 * Picks one page side for the whole set from its largest drawing, drops what cannot fit, and hands
 * the rest to packAtlas.
 */
#include "engine/sprite/art_packing.hpp"

#include <algorithm>

namespace engine {

std::optional<Atlas> packArt(std::vector<std::pair<std::string, RgbaImage>> images, int maxTexture,
                             std::vector<std::string>& warnings) {
    constexpr int kPageSide = 2048;
    PackOptions options;
    int largest = 0;
    for (const auto& [name, img] : images) largest = std::max({largest, img.width, img.height});
    int side = kPageSide;
    while (side < largest + 2 * options.extrude && side < maxTexture) side *= 2;
    // Doubling can overshoot: with maxTexture 3000, a 2999-pixel drawing takes side from 2048 to
    // 4096, cut here to 3000.
    side = std::min(side, maxTexture);
    options.pageWidth = options.pageHeight = side;
    // One oversized drawing left in could make packAtlas throw and lose the whole atlas; sizes
    // here are untrimmed.
    std::erase_if(images, [&](const auto& item) {
        bool tooBig = item.second.width + 2 * options.extrude > side || item.second.height + 2 * options.extrude > side;
        if (tooBig) warnings.push_back(item.first + " is larger than a texture may be");
        return tooBig;
    });
    try {
        return packAtlas(std::move(images), options);
    } catch (const PackError& e) {
        warnings.push_back(e.what());
        return std::nullopt;
    }
}

}  // namespace engine
