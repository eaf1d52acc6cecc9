/*
 * Turns a folder of SVG drawings into a list ready for rasterising. Each entry passes a chain of
 * checks, from extension through file type, byte size and reading to declared and scaled size. One
 * that fails adds a warning and the loop moves on, so a bad drawing doesn't cost the others;
 * another extension is passed over silently. Sorting comes last because directory iteration has no
 * defined order.
 */
#include "engine/sprite/svg_folder.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/sprite/svg_size.hpp"

namespace engine {

namespace {
constexpr std::uintmax_t kMaxSvgBytes = 4u << 20;
constexpr int kMaxImageSide = 4096;
}  // namespace

SvgFolder readSvgFolder(const std::string& folder, float scale) {
    SvgFolder out;
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto& p = entry.path();
        if (p.extension() != ".svg") continue;
        const std::string file = p.filename().string();
        // Looks at the link itself; plain status would follow it and see a regular file.
        auto status = std::filesystem::symlink_status(p, ec);
        if (ec || !std::filesystem::is_regular_file(status)) {
            out.warnings.push_back(file + " is not a plain file");
            continue;
        }
        auto bytes = std::filesystem::file_size(p, ec);
        if (ec || bytes > kMaxSvgBytes) {
            out.warnings.push_back(file + " is over 4 MiB");
            continue;
        }
        std::ifstream in(p, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            out.warnings.push_back(file + " cannot be read");
            continue;
        }
        auto size = svgDocumentSize(text);
        if (!size) {
            out.warnings.push_back(file + " declares no width and height in pixels and no viewBox");
            continue;
        }
        // The 0.01 absorbs float error before rounding up: 150.00001 gives 150, while 150.3 still
        // gives 151.
        int w = static_cast<int>(std::ceil(size->width * scale - 0.01f));
        int h = static_cast<int>(std::ceil(size->height * scale - 0.01f));
        if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
            out.warnings.push_back(file + " would be " + std::to_string(w) + "x" + std::to_string(h) + " pixels");
            continue;
        }
        out.files.push_back({p.stem().string(), std::move(text), w, h});
    }
    if (ec && out.files.empty()) out.warnings.push_back("cannot list " + folder + ": " + ec.message());
    std::sort(out.files.begin(), out.files.end(),
              [](const SvgSource& a, const SvgSource& b) { return a.name < b.name; });
    return out;
}

}  // namespace engine
