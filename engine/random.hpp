#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one seeded random source of the engine. A seed and a script of inputs give the
// same game every time, so every draw in the game goes through here.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}

    void seed(std::uint64_t s) { gen_.seed(s); }

    // A whole number in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
        // Rejection sampling keeps every value equally likely and the sequence portable.
        std::uint64_t limit = (std::uint64_t{0xFFFFFFFFFFFFFFFF} / span) * span;
        std::uint64_t v;
        do {
            v = gen_();
        } while (v >= limit);
        return static_cast<int>(min + static_cast<std::int64_t>(v % span));
    }

    // A float in [min, max).
    float range(float min, float max) {
        double unit = static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740992.0);
        return static_cast<float>(min + (max - min) * unit);
    }

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
