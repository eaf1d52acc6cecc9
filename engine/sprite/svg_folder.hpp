#pragma once

// The art folder as a backend finds it: every *.svg file in it, read, with the pixel size
// it is rasterised at for a view scale (its declared size times `scale`, rounded up).
// Links are never followed (the art is the folder's own files); a file over 4 MiB, one
// that cannot be read, one without a usable size, or one that would be over 4096 pixels
// a side is left out with a warning naming it. Files come in name order.

#include <string>
#include <vector>

namespace engine {

struct SvgSource {
    std::string name;  // the file's stem: what a sprite names
    std::string text;
    int width = 0, height = 0;  // pixels at the scale asked for
};

struct SvgFolder {
    std::vector<SvgSource> files;
    std::vector<std::string> warnings;  // what was left out and why
};

SvgFolder readSvgFolder(const std::string& folder, float scale);

}  // namespace engine
