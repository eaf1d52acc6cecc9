// Pictures in the browser build: the page's image download hands over pixels the browser
// has decoded, framed as "RGBA" + width + height (4 bytes each, little-endian) + pixels.
// The same limits hold as for the native decoder: the byte cap on the download and the
// side limit, checked on the declared size before the pixels are taken.

#include "services/PictureDecoder.hpp"

#include <cstdint>
#include <cstring>

namespace game {

namespace {
std::uint32_t readU32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}
}  // namespace

DecodedPicture PictureDecoder::decode(std::string_view bytes) {
    // The frame of the largest picture the page hands over decoded.
    constexpr std::size_t kLargestFrame = kMaxBytes + 12 + static_cast<std::size_t>(kMaxSide) * kMaxSide * 4;
    if (auto problem = bytesProblem(bytes, kLargestFrame)) return {nullptr, *problem};
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RGBA") return {nullptr, "not a picture the browser could decode"};
    std::uint32_t w = readU32(bytes, 4), h = readU32(bytes, 8);
    if (auto problem = sideProblem(w, h)) return {nullptr, *problem};
    std::size_t size = static_cast<std::size_t>(w) * h * 4;
    if (bytes.size() != 12 + size) return {nullptr, "truncated picture"};
    auto picture = std::make_shared<engine::Picture>();
    picture->width = static_cast<int>(w);
    picture->height = static_cast<int>(h);
    picture->rgba.resize(size);
    std::memcpy(picture->rgba.data(), bytes.data() + 12, size);
    return {picture, {}};
}

}  // namespace game
