/*
 * Feeds the decoder real pictures, generated ones at the size limit, and damaged bytes. A result
 * carries either a picture with four bytes per pixel or an error text, and the tests print that
 * text when a picture they need is absent.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

#include "services/PictureDecoder.hpp"
#include "tests/services/png_fixture.hpp"

namespace {

using game::PictureDecoder;
using services_test::encodePng;

std::string readFile(const std::string& path) {
    // Binary mode keeps line-end bytes in the picture as they are. A file that cannot be opened
    // gives an empty string, which the decoder then refuses.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PictureDecoder, DecodesPngAndJpegToRgba) {
    auto png = PictureDecoder::decode(readFile(CRICKET_RESOURCES_DIR "/promo/0.png"));
    ASSERT_TRUE(png.picture) << png.error;
    EXPECT_GT(png.picture->width, 0);
    EXPECT_EQ(png.picture->rgba.size(), std::size_t(png.picture->width) * png.picture->height * 4);

    auto jpeg = PictureDecoder::decode(readFile(CRICKET_SOURCE_DIR "/tests/services/fixtures/small.jpg"));
    ASSERT_TRUE(jpeg.picture) << jpeg.error;
    EXPECT_EQ(jpeg.picture->width, 6);
    EXPECT_EQ(jpeg.picture->height, 4);
    EXPECT_EQ(jpeg.picture->rgba[3], 0xff);  // opaque alpha
    // This is the blue byte of the first pixel. JPEG is lossy, so it may differ by up to 8.
    EXPECT_NEAR(jpeg.picture->rgba[2], 0xcc, 8);
}

TEST(PictureDecoder, RefusesOversizeAndBrokenInput) {
    // The limit itself is allowed and one pixel more is not. With a height of 1, the width alone
    // decides, not the amount of data.
    EXPECT_TRUE(PictureDecoder::decode(encodePng(PictureDecoder::kMaxSide, 1)).picture);
    auto wide = PictureDecoder::decode(encodePng(PictureDecoder::kMaxSide + 1, 1));
    EXPECT_FALSE(wide.picture);
    EXPECT_NE(wide.error.find("2048-pixel limit"), std::string::npos) << wide.error;

    std::string png = readFile(CRICKET_RESOURCES_DIR "/promo/0.png");
    std::string jpeg = readFile(CRICKET_SOURCE_DIR "/tests/services/fixtures/small.jpg");
    // The last case starts with a valid 8-byte PNG signature, so it looks like a PNG, and its
    // total is `kMaxBytes` plus 8.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"html", "<html>not found</html>"},
        {"truncated png", png.substr(0, png.size() / 2)},
        {"truncated jpeg", jpeg.substr(0, 40)},
        {"over the byte cap", std::string("\x89PNG\r\n\x1a\n") + std::string(PictureDecoder::kMaxBytes, 'x')},
    };
    for (auto& c : cases) {
        auto r = PictureDecoder::decode(c.bytes);
        EXPECT_FALSE(r.picture) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

}  // namespace
