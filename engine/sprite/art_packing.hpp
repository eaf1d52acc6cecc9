#pragma once

// The art's drawings packed into atlas pages the way every backend packs them: pages of
// 2048 pixels a side, or larger for a drawing that needs it (a full-screen backdrop on a
// large screen) as far as the backend's largest texture allows. A drawing larger than
// that is left out with a warning, as is everything when packing fails.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sprite/atlas_packer.hpp"

namespace engine {

std::optional<Atlas> packArt(std::vector<std::pair<std::string, RgbaImage>> images, int maxTexture,
                             std::vector<std::string>& warnings);

}  // namespace engine
