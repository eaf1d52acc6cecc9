#include "scenes/sounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace game::art {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979;
constexpr double kPeak = 0.8;  // of full scale, leaving room when sounds overlap

// Deterministic white noise in -1..1, so every run sounds the same.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// A two-pole resonator: rings at `freq` Hz when struck, for a woody knock or to colour noise.
class Resonator {
public:
    Resonator(double freq, double decaySeconds) {
        double r = std::exp(-1.0 / (decaySeconds * kRate));
        a1_ = 2 * r * std::cos(2 * kPi * freq / kRate);
        a2_ = -r * r;
        gain_ = 1 - r;
    }
    double step(double in) {
        double y = gain_ * in + a1_ * y1_ + a2_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double a1_, a2_, gain_, y1_ = 0, y2_ = 0;
};

std::size_t samplesFor(double seconds) { return static_cast<std::size_t>(seconds * kRate); }
double timeOf(std::size_t i) { return static_cast<double>(i) / kRate; }

engine::AudioClipRef finish(const char* name, std::vector<double>& wave) {
    double peak = 0;
    for (double v : wave) peak = std::max(peak, std::abs(v));
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    clip->samples.reserve(wave.size());
    double scale = peak > 0 ? kPeak * 32767.0 / peak : 0;
    for (double v : wave) clip->samples.push_back(static_cast<std::int16_t>(std::lround(v * scale)));
    return clip;
}

engine::AudioClipRef makeBatKnock() {
    std::vector<double> w(samplesFor(0.18));
    Noise noise(7);
    Resonator tock(1150, 0.025), ring(2350, 0.012);
    for (std::size_t i = 0; i < w.size(); ++i) {
        double t = timeOf(i);
        double strike = t < 0.004 ? noise.next() * (1 - t / 0.004) : 0.0;
        // The thump falls in pitch as the ball leaves the bat.
        double thumpFreq = 170 - 80 * std::min(t / 0.08, 1.0);
        double thump = std::sin(2 * kPi * thumpFreq * t) * std::exp(-t / 0.045);
        w[i] = 0.5 * strike + 9 * tock.step(strike) + 5 * ring.step(strike) + 0.6 * thump;
    }
    return finish("batKnock", w);
}

engine::AudioClipRef makeCheer() {
    const double length = 2.6;
    std::vector<double> w(samplesFor(length));
    Noise noise(11), voices(23);
    Resonator low(520, 0.004), mid(1100, 0.003), high(2400, 0.002);
    // Voices shouting at their own pitch, each with a slow wobble.
    struct Voice {
        double freq, phase = 0, wobble;
    };
    std::vector<Voice> crowd;
    for (int v = 0; v < 9; ++v) crowd.push_back({260 + 380 * (voices.next() + 1) / 2, 0, 3 + 3 * (voices.next() + 1)});
    double murmur = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        double t = timeOf(i);
        // Swell over half a second, hold, fade over the last second and a bit.
        double env = std::min(t / 0.5, 1.0) * std::clamp((length - t) / 1.3, 0.0, 1.0);
        double n = noise.next();
        murmur = 0.999 * murmur + 0.001 * std::abs(n);  // slow rise and fall of the roar
        double roar = 6 * low.step(n) + 7 * mid.step(n) + 4 * high.step(n);
        double shout = 0;
        for (auto& v : crowd) {
            v.phase += 2 * kPi * v.freq * (1 + 0.02 * std::sin(2 * kPi * v.wobble * t)) / kRate;
            shout += std::sin(v.phase) + 0.3 * std::sin(2 * v.phase);
        }
        w[i] = env * (roar * (0.7 + 0.6 * murmur) + 0.04 * shout);
    }
    return finish("cheer", w);
}

engine::AudioClipRef makeWicket() {
    std::vector<double> w(samplesFor(0.6));
    Noise noise(5);
    // The stumps knocked back, then the bails bouncing off: five knocks, each softer.
    const double knocks[] = {0.0, 0.045, 0.1, 0.19, 0.3};
    const double pitch[] = {720, 1080, 1600, 1300, 2100};
    std::vector<Resonator> wood;
    for (double f : pitch) wood.emplace_back(f, 0.03);
    for (std::size_t i = 0; i < w.size(); ++i) {
        double t = timeOf(i);
        double v = 0;
        for (std::size_t k = 0; k < std::size(knocks); ++k) {
            double dt = t - knocks[k];
            double strike = dt >= 0 && dt < 0.003 ? noise.next() * std::pow(0.7, static_cast<double>(k)) : 0.0;
            v += 10 * wood[k].step(strike) + 0.4 * strike;
        }
        double rattle = noise.next() * 0.05 * std::exp(-t / 0.2);
        w[i] = v + rattle;
    }
    return finish("wicket", w);
}

double midiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

engine::AudioClipRef makeMenuMusic() {
    // 120 beats a minute: 16 beats in 8 seconds, a melody of eighth notes over a bass.
    const double beat = 0.5;
    const int melody[] = {72, 76, 79, 76, 74, 76, 72, 69, 67, 69, 72, 74, 76, 74, 72, 0,
                          72, 76, 79, 81, 79, 76, 74, 76, 72, 74, 76, 72, 69, 67, 72, 0};
    const int bass[] = {48, 48, 45, 45, 41, 41, 43, 43, 48, 48, 45, 45, 41, 43, 48, 48};
    std::vector<double> w(samplesFor(16 * beat));
    auto addNote = [&](int note, double start, double length, double level, bool bright) {
        if (note <= 0) return;
        double f = midiToHz(note);
        std::size_t from = samplesFor(start), to = std::min(w.size(), samplesFor(start + length));
        for (std::size_t i = from; i < to; ++i) {
            double t = timeOf(i) - start;
            // Soft attack, gentle decay, and a release that ends exactly at the note's end.
            double env = std::min(t / 0.01, 1.0) * std::exp(-t / (length * 1.5)) * std::min((length - t) / 0.03, 1.0);
            double phase = std::fmod(f * t, 1.0);
            double tri = 4 * std::abs(phase - 0.5) - 1;  // a triangle wave: mellow
            double tone = bright ? tri + 0.25 * std::sin(4 * kPi * f * t) : std::sin(2 * kPi * f * t);
            w[i] += level * env * tone;
        }
    };
    for (std::size_t k = 0; k < std::size(melody); ++k) addNote(melody[k], k * beat / 2, beat / 2 * 0.95, 0.45, true);
    for (std::size_t k = 0; k < std::size(bass); ++k) addNote(bass[k], k * beat, beat * 0.9, 0.5, false);
    // A light tick on every beat keeps time.
    Noise noise(3);
    for (std::size_t k = 0; k < 16; ++k) {
        std::size_t from = samplesFor(k * beat);
        for (std::size_t i = from; i < std::min(w.size(), from + samplesFor(0.02)); ++i)
            w[i] += 0.08 * noise.next() * (1 - timeOf(i - from) / 0.02);
    }
    return finish("menuMusic", w);
}

}  // namespace

engine::AudioClipRef batKnock() {
    static const auto c = makeBatKnock();
    return c;
}
engine::AudioClipRef cheer() {
    static const auto c = makeCheer();
    return c;
}
engine::AudioClipRef wicket() {
    static const auto c = makeWicket();
    return c;
}
engine::AudioClipRef menuMusic() {
    static const auto c = makeMenuMusic();
    return c;
}

}  // namespace game::art
