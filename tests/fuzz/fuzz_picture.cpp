// The promotion picture decoder on any bytes: a picture within the size caps, or an error.

#include <cstdlib>

#include "fuzz_support.hpp"
#include "services/PictureDecoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game::DecodedPicture decoded = game::PictureDecoder::decode(fuzz_test::text(data, size));
    if (decoded.picture && (decoded.picture->width > game::PictureDecoder::kMaxSide ||
                            decoded.picture->height > game::PictureDecoder::kMaxSide ||
                            decoded.picture->rgba.size() != static_cast<std::size_t>(decoded.picture->width) *
                                                                static_cast<std::size_t>(decoded.picture->height) * 4))
        std::abort();
    if (!decoded.picture && decoded.error.empty()) std::abort();
    return 0;
}
