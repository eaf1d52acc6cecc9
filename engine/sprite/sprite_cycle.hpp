#pragma once

// Shows a sequence of sprites one after another at a fixed rate: a bowler's run-up, a
// waving flag. Each change sets the sprite of the same object's SpriteRenderer (or,
// on a canvas, its Image). Time is the game's scaled time, so a paused game (time
// scale 0) holds the frame where it is.
//
//   Loop:     0 1 2 0 1 2 ...
//   PingPong: 0 1 2 1 0 1 2 ...
//   Once:     0 1 2, then stops on the last frame; `onEnd` runs when the last frame has
//             been shown for its full time (1 / framesPerSecond).
//
// It plays from its first frame when it starts, unless `playOnStart` is off or play,
// stop or jumpTo was called before.

#include <functional>
#include <vector>

#include "engine/object.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

enum class CycleMode { Loop, PingPong, Once };

class SpriteCycle : public Component {
public:
    std::vector<SpriteRef> frames;
    float framesPerSecond = 12.0f;
    CycleMode mode = CycleMode::Loop;
    std::function<void()> onEnd;  // Once: after the last frame has had its time
    bool playOnStart = true;

    // Plays from the first frame (shown at once).
    void play();
    // Holds the current frame.
    void stop();
    // Shows `frame` (clamped to the frames there are) now, as if it had been shown for
    // `secondsShown` already (so a cycle started late in a frame keeps to its schedule);
    // playing or stopped stays as it was. A ping-pong goes on forward from there.
    void jumpTo(int frame, double secondsShown = 0.0);

    int frame() const { return frame_; }
    bool playing() const { return playing_; }

    void start() override;
    void update() override;

private:
    void show();
    void advance();

    int frame_ = 0;
    int direction_ = 1;
    double elapsed_ = 0;  // scaled seconds the current frame has been shown
    bool playing_ = false;
    bool touched_ = false;  // play, stop or jumpTo ran before start
};

}  // namespace engine
