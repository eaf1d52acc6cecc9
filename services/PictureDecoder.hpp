#pragma once

// Decodes a downloaded PNG or JPEG into a picture the UI can draw. The bytes come from
// the network, so the decoder refuses anything over the byte cap and reads the image's
// declared size before allocating: a picture wider or taller than kMaxSide pixels is
// refused without decoding its pixels.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/sprite.hpp"

namespace game {

struct DecodedPicture {
    std::shared_ptr<const engine::Picture> picture;  // null on failure
    std::string error;                               // why it failed
};

class PictureDecoder {
public:
    static constexpr std::size_t kMaxBytes = 4u << 20;
    static constexpr int kMaxSide = 2048;

    static DecodedPicture decode(std::string_view bytes);
    // The whole picture as a sprite (rectangle from (0, 0) to its size).
    static engine::SpriteRef toSprite(std::shared_ptr<const engine::Picture> picture, std::string name);

    // The checks every decoder makes before it takes pixels: why `bytes` cannot be a
    // picture (empty, over `limit`) or why a declared size is refused (not positive, a side
    // over kMaxSide); nothing when it may go on.
    static std::optional<std::string> bytesProblem(std::string_view bytes, std::size_t limit);
    static std::optional<std::string> sideProblem(long long width, long long height);
};

}  // namespace game
