#pragma once

// A short note on screen: its object hides itself a few seconds (of real time, so a
// note also goes while the game stands still) after it was last shown.

#include "engine/object.hpp"

namespace game {

class TimedNote : public engine::Component {
public:
    double seconds = 2.0;

    void onEnable() override { Restart(); }
    void update() override;
    void Restart();

private:
    double shownAt_ = 0;
};

}  // namespace game
