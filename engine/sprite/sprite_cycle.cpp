#include "engine/sprite/sprite_cycle.hpp"

#include <algorithm>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace engine {

void SpriteCycle::play() {
    touched_ = true;
    playing_ = true;
    frame_ = 0;
    direction_ = 1;
    elapsed_ = 0;
    show();
}

void SpriteCycle::stop() {
    touched_ = true;
    playing_ = false;
}

void SpriteCycle::jumpTo(int frame, double secondsShown) {
    touched_ = true;
    int last = std::max(0, static_cast<int>(frames.size()) - 1);
    frame_ = std::clamp(frame, 0, last);
    direction_ = 1;
    elapsed_ = std::max(0.0, secondsShown);
    show();
}

void SpriteCycle::start() {
    if (playOnStart && !touched_) play();
}

void SpriteCycle::update() {
    if (!playing_ || frames.empty() || framesPerSecond <= 0.0f) return;
    const double frameTime = 1.0 / static_cast<double>(framesPerSecond);
    elapsed_ += world().deltaTime();
    // A long frame can cover several sprite frames; each gets its turn in order so a
    // Once cycle still ends exactly once.
    // The world's timers' slack: six frames of 1/60 s add up to a hair under 0.1 s, and a
    // cycle timed to a delayed call changes frame in the same frame as the call runs.
    while (playing_ && elapsed_ + 1e-9 >= frameTime) {
        elapsed_ -= frameTime;
        advance();
    }
}

void SpriteCycle::advance() {
    const int count = static_cast<int>(frames.size());
    int before = frame_;
    switch (mode) {
        case CycleMode::Loop: frame_ = (frame_ + 1) % count; break;
        case CycleMode::PingPong:
            if (count == 1) break;
            if (frame_ + direction_ < 0 || frame_ + direction_ >= count) direction_ = -direction_;
            frame_ += direction_;
            break;
        case CycleMode::Once:
            if (frame_ + 1 >= count) {
                playing_ = false;
                elapsed_ = 0;
                if (onEnd) onEnd();  // may play again or destroy the object
                return;
            }
            ++frame_;
            break;
    }
    if (frame_ != before) show();
}

void SpriteCycle::show() {
    if (frames.empty()) return;
    const SpriteRef& sprite = frames[static_cast<std::size_t>(frame_)];
    if (auto* r = gameObject().getComponent<SpriteRenderer>()) r->sprite = sprite;
    if (auto* img = gameObject().getComponent<Image>()) img->sprite = sprite;
}

}  // namespace engine
