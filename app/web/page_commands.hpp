#pragma once

// The page's own automation commands, beside the port's usual ones:
//   realtime on|off   whether the browser's frames move the game (off: only run/frames do,
//                     as headless, so a test can touch at an exact frame)
//   locate NAME       where a UI object's centre is on the page, in CSS pixels from the
//                     canvas's top-left corner (where a touch must land to tap it)
//   perf              CPU time of the recent real-time frames (median, 95th percentile)
//   field NAME        an input field's text and whether it is being edited
//   art               the drawings in the art atlas, its pages and scale, build times
// It also tells the page when the first frame of the menu has been drawn.

#include <cstddef>
#include <vector>

#include "engine/backend/web/web_backend.hpp"
#include "engine/world.hpp"
#include "platform/automation.hpp"

namespace app {

class PageCommands {
public:
    PageCommands(engine::World& world, engine::WebBackend& backend);
    ~PageCommands();
    PageCommands(const PageCommands&) = delete;
    PageCommands& operator=(const PageCommands&) = delete;

    bool realtime() const { return realtime_; }
    // A real-time frame took `ms` of CPU time.
    void frameDone(double ms);

private:
    engine::World& world_;
    engine::WebBackend& backend_;
    bool realtime_ = true;
    bool firstMenuFrame_ = false;
    std::vector<double> frameMs_;  // a ring of the last kFrames frames
    std::size_t next_ = 0;
    platform::PortEntries entries_;
    static constexpr std::size_t kFrames = 600;
};

}  // namespace app
