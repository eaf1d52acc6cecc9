#include "scenes/sounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    engine::AudioClipRef (*make)();
    double minSeconds, maxSeconds;
};

int peakOf(const engine::AudioClip& c, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, c.samples.size()); ++i)
        peak = std::max(peak, std::abs(int(c.samples[i])));
    return peak;
}

// Every clip: made once, of a sensible length, loud but not clipped, and fading to
// silence at its end so it never ends on a click.
TEST(Sounds, ClipsAreAudibleUnclippedAndEndQuietly) {
    const Case cases[] = {
        {"batKnock", &game::art::batKnock, 0.05, 0.4},
        {"cheer", &game::art::cheer, 1.5, 4.0},
        {"wicket", &game::art::wicket, 0.3, 1.0},
        {"menuMusic", &game::art::menuMusic, 4.0, 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = c.make();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip, c.make()) << "synthesized once";
        EXPECT_EQ(clip->name, c.name);
        EXPECT_GE(clip->duration(), c.minSeconds);
        EXPECT_LE(clip->duration(), c.maxSeconds);
        int peak = peakOf(*clip, 0, clip->samples.size());
        EXPECT_GT(peak, 20000);
        EXPECT_LT(peak, 32000);
        std::size_t n = clip->samples.size();
        EXPECT_LT(peakOf(*clip, n - n / 200, n), 1500) << "ends with a click";
    }
}

// The menu tune loops: its start is quiet too, so the seam is not heard.
TEST(Sounds, MenuMusicLoopsWithoutASeam) {
    auto m = game::art::menuMusic();
    EXPECT_LT(std::abs(int(m->samples.front())), 1500);
    EXPECT_LT(std::abs(int(m->samples.back())), 1500);
}

}  // namespace
