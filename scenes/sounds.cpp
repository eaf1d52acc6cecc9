#include "scenes/sounds.hpp"

#include <cmath>
#include <cstdint>
#include <memory>

namespace game::sounds {

namespace {
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979;

// A decaying tone with some deterministic noise mixed in.
engine::AudioClipRef make(const char* name, double seconds, double freq, double decay, double noise) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    auto n = static_cast<std::size_t>(seconds * kRate);
    clip->samples.resize(n);
    std::uint32_t lcg = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        lcg = lcg * 1664525u + 1013904223u;
        double white = (static_cast<double>(lcg >> 8) / 16777216.0) * 2.0 - 1.0;
        double v = (std::sin(2 * kPi * freq * t) * (1 - noise) + white * noise) * std::exp(-decay * t);
        clip->samples[i] = static_cast<std::int16_t>(v * 12000);
    }
    return clip;
}
}  // namespace

engine::AudioClipRef batKnock() {
    static const auto c = make("batKnock", 0.12, 900, 40, 0.3);
    return c;
}
engine::AudioClipRef cheer() {
    static const auto c = make("cheer", 1.2, 300, 2.5, 0.85);
    return c;
}
engine::AudioClipRef wicket() {
    static const auto c = make("wicket", 0.35, 1400, 12, 0.5);
    return c;
}

}  // namespace game::sounds
