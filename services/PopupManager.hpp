#pragma once

// A persistent object that fires a close event whose listeners the scene sets up: once
// when its scene starts and whenever ClosePanel is called.

#include <functional>
#include <vector>

#include "engine/object.hpp"

namespace game {

class PopupManager : public engine::Component {
public:
    static engine::Ref<PopupManager> Instance;

    std::vector<std::function<void()>> closeEvent;

    PopupManager();
    void awake() override;
    void start() override;
    void ClosePanel();
};

}  // namespace game
