// The part of PictureDecoder both builds share: the limits every decoder checks before
// it takes pixels, and the sprite a decoded picture becomes. The decoding itself is the
// build's own (libpng and libjpeg natively, the browser's decoder in the page).

#include "services/PictureDecoder.hpp"

namespace game {

std::optional<std::string> PictureDecoder::bytesProblem(std::string_view bytes, std::size_t limit) {
    if (bytes.empty()) return "empty picture";
    if (bytes.size() > limit)
        return "picture of " + std::to_string(bytes.size()) + " bytes is over the " + std::to_string(limit) +
               "-byte limit";
    return std::nullopt;
}

std::optional<std::string> PictureDecoder::sideProblem(long long width, long long height) {
    if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide) return std::nullopt;
    return "picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is over the " +
           std::to_string(kMaxSide) + "-pixel limit";
}

engine::SpriteRef PictureDecoder::toSprite(std::shared_ptr<const engine::Picture> picture, std::string name) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = std::move(name);
    sprite->picture = std::move(picture);
    return sprite;
}

}  // namespace game
