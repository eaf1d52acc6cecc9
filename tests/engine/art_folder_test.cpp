// The art folder as every backend reads it (which drawings, at what pixel size, what is
// left out and why) and the pages their drawings are packed into.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "engine/sprite/art_packing.hpp"
#include "engine/sprite/svg_folder.hpp"

namespace {

namespace fs = std::filesystem;
using engine::RgbaImage;

// Writes small SVG files into a temporary folder, checks what readSvgFolder makes of them, and
// then packs plain images with packArt to see how the page size follows the largest drawing. Each
// fixture test has a folder of its own, named by process id and test name, so runs side by side do
// not disturb each other; it is emptied before use and removed afterwards. What cannot be used
// comes back as warning text, which the folder tests match by its beginning.
class ArtFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("art_folder_test_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    static std::string svg(const std::string& size) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + "/>";
    }
    bool warned(const engine::SvgFolder& f, const std::string& start) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and the rest of a warning is free.
        for (const auto& w : f.warnings)
            if (w.rfind(start, 0) == 0) return true;
        return false;
    }
    fs::path dir;
};

TEST_F(ArtFolder, ReadsPlainSizedDrawingsInNameOrderAndSaysWhatItLeavesOut) {
    write("zebra.svg", svg(R"(width="100" height="50")"));
    write("apple.svg", svg(R"(viewBox="0 0 10.2 4")"));
    write("notes.txt", "not art");
    write("unsized.svg", svg(R"(width="2in" height="1in")"));
    write("huge.svg", svg(R"(width="3000" height="10")"));  // 6000 pixels at scale 2
    // The spaces alone are 4 MiB, so the tag in front takes the file just over the limit. Its
    // declared size is harmless, which leaves the length as the only reason to refuse it.
    write("heavy.svg", svg(R"(width="1" height="1")") + std::string(4u << 20, ' '));
    // The target is a good drawing, so it is the link itself that gets refused.
    fs::create_symlink(dir / "zebra.svg", dir / "linked.svg");

    engine::SvgFolder f = engine::readSvgFolder(dir.string(), 2.0f);
    ASSERT_EQ(f.files.size(), 2u);
    EXPECT_EQ(f.files[0].name, "apple");
    EXPECT_EQ(f.files[0].width, 21);  // 20.4 rounded up
    EXPECT_EQ(f.files[0].height, 8);
    EXPECT_EQ(f.files[1].name, "zebra");
    EXPECT_EQ(f.files[1].width, 200);
    EXPECT_EQ(f.files[1].height, 100);
    EXPECT_NE(f.files[1].text.find("width=\"100\""), std::string::npos);
    // One for each drawing left out; notes.txt is passed over without a word.
    EXPECT_EQ(f.warnings.size(), 4u);
    EXPECT_TRUE(warned(f, "linked.svg is not a plain file"));
    EXPECT_TRUE(warned(f, "unsized.svg declares no width"));
    EXPECT_TRUE(warned(f, "huge.svg would be 6000x20 pixels"));
    EXPECT_TRUE(warned(f, "heavy.svg is over 4 MiB"));
}

TEST_F(ArtFolder, AMissingFolderIsAWarningNotAFailure) {
    engine::SvgFolder f = engine::readSvgFolder((dir / "none").string(), 1.0f);
    EXPECT_TRUE(f.files.empty());
    ASSERT_EQ(f.warnings.size(), 1u);
    EXPECT_EQ(f.warnings[0].rfind("cannot list ", 0), 0u);
}

TEST(ArtPacking, PagesGrowForALargeDrawingAsFarAsTheBackendAllows) {
    auto opaque = [](int w, int h) {
        RgbaImage img = RgbaImage::blank(w, h);
        // Sets every alpha byte, the fourth of each pixel, so there is no transparent border for
        // trimming to cut.
        for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
        return img;
    };
    struct Case {
        int backdropWidth, maxTexture;
        int pageWidth;  // of the page holding the backdrop; 0: left out
        bool warned;
    };
    const Case cases[] = {
        {1000, 4096, 1000, false},  // pages of 2048, cut down to what they hold
        {3000, 4096, 3000, false},  // a page of 4096 for it
        {3000, 2048, 0, true},      // larger than the backend's textures: left out
    };
    for (const Case& k : cases) {
        std::vector<std::pair<std::string, RgbaImage>> images;
        images.emplace_back("backdrop", opaque(k.backdropWidth, 100));
        images.emplace_back("dot", opaque(8, 8));
        std::vector<std::string> warnings;
        auto atlas = engine::packArt(std::move(images), k.maxTexture, warnings);
        ASSERT_TRUE(atlas.has_value()) << k.backdropWidth;
        // The small drawing is packed in each case, so one that is too large does not cost the
        // others their place.
        EXPECT_NE(atlas->find("dot"), nullptr);
        const engine::PackedSprite* backdrop = atlas->find("backdrop");
        EXPECT_EQ(warnings.size(), k.warned ? 1u : 0u) << k.backdropWidth << " in " << k.maxTexture;
        if (!k.pageWidth) {
            EXPECT_EQ(backdrop, nullptr);
            continue;
        }
        ASSERT_NE(backdrop, nullptr);
        // A lower bound, not an exact width, because what is packed beside the backdrop may widen
        // the page.
        EXPECT_GE(atlas->pages[static_cast<std::size_t>(backdrop->page)].width, k.pageWidth);
        EXPECT_LE(atlas->pages[static_cast<std::size_t>(backdrop->page)].width, k.maxTexture);
    }
}

}  // namespace
