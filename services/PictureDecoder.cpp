/*
 * Turns PNG or JPEG bytes into RGBA pixels, four bytes each. decode checks the byte count, picks a
 * decoder by the leading signature, and that decoder checks the declared sides before it
 * allocates. Every failure comes back as a null picture with a message; libjpeg's fatal errors are
 * brought into that form by a long jump.
 */
#include "services/PictureDecoder.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace game {

namespace {

bool startsWith(std::string_view bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

DecodedPicture decodePng(std::string_view bytes) {
    png_image image;
    // libpng's simplified reader requires a zeroed structure with the version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {nullptr, std::string("not a readable PNG: ") + image.message};
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    // Checked while only the header has been read. With both sides at most 2048, the pixel buffer
    // never exceeds 2048 x 2048 x 4 = 16,777,216 bytes.
    if (auto problem = PictureDecoder::sideProblem(w, h)) {
        png_image_free(&image);
        return {nullptr, *problem};
    }
    // Must precede PNG_IMAGE_SIZE, which works from the format: 100 x 50 in RGBA gives 20,000
    // bytes.
    image.format = PNG_FORMAT_RGBA;
    auto picture = std::make_shared<engine::Picture>();
    picture->width = w;
    picture->height = h;
    picture->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return {nullptr, "broken PNG: " + message};
    }
    return {picture, {}};
}

struct JpegError {
    // Has to stay the first member: onJpegError casts the manager's address back to the whole
    // JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect error_exit to return, and its default ends the process, so this one
// saves the message and jumps back to readJpeg.
void onJpegError(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Kept apart from decodeJpeg so no object with a destructor lives across the setjmp.
bool readJpeg(std::string_view bytes, JpegError& err, engine::Picture& out, std::string& error) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = onJpegError;
    err.manager.output_message = [](j_common_ptr) {};  // warnings (a short file) are not the player's business
    err.message[0] = '\0';
    // Zero on the direct call, 1 when onJpegError jumps here. It is set before the decompressor is
    // created so that every later libjpeg error has a place to land.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        error = std::string("broken JPEG: ") + err.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const int w = static_cast<int>(info.image_width), h = static_cast<int>(info.image_height);
    if (auto problem = PictureDecoder::sideProblem(w, h)) {
        jpeg_destroy_decompress(&info);
        error = *problem;
        return false;
    }
    // Set after the header, which picks a default colour space, and before decompression starts,
    // which fixes the output layout.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            out.rgba.data() + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(w) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

DecodedPicture decodeJpeg(std::string_view bytes) {
    JpegError err;
    auto picture = std::make_shared<engine::Picture>();
    std::string error;
    if (!readJpeg(bytes, err, *picture, error)) return {nullptr, error};
    return {picture, {}};
}

}  // namespace

// The signature alone decides the format. Exactly kMaxBytes, 4,194,304 bytes, is still accepted.
DecodedPicture PictureDecoder::decode(std::string_view bytes) {
    if (auto problem = bytesProblem(bytes, kMaxBytes)) return {nullptr, *problem};
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return decodePng(bytes);
    if (startsWith(bytes, "\xff\xd8\xff")) return decodeJpeg(bytes);
    return {nullptr, "not a PNG or JPEG picture"};
}

}  // namespace game
