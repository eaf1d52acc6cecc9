#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class Key { Space, Up, Down, Left, Right, Escape, Return, Backspace, Other };

// Named input buttons. A press makes its button "down" for one physics step (the next
// one, which may come a few frames later) and, separately, for the update of the next
// frame, so that a pause key still works while the game is frozen. While the time scale
// is 0 no physics step can take a press, so it is dropped rather than kept for whenever
// time moves again; a scene load drops the presses made for the scene that goes.
class Input {
public:
    void mapKey(std::string button, Key key) { keyMap_.emplace_back(std::move(button), key); }
    bool hasButton(std::string_view button) const {
        for (auto& [name, k] : keyMap_)
            if (name == button) return true;
        return false;
    }
    void keyDown(Key key) {
        for (auto& [button, k] : keyMap_)
            if (k == key) press(button);
    }
    void press(std::string_view button) {
        if (!physicsHeld_) pendingPhysics_.emplace(button);
        pendingFrame_.emplace(button);
    }
    bool getButtonDown(std::string_view button) const {
        const auto& set = inPhysics_ ? physicsDown_ : frameDown_;
        return set.find(std::string(button)) != set.end();
    }

    // Driven by the World.
    void holdPhysics(bool held) {
        physicsHeld_ = held;
        if (held) pendingPhysics_.clear();
    }
    void dropPending() {
        pendingPhysics_.clear();
        pendingFrame_.clear();
    }
    void beginPhysicsStep() {
        inPhysics_ = true;
        physicsDown_ = std::move(pendingPhysics_);
        pendingPhysics_.clear();
    }
    void endPhysicsStep() {
        inPhysics_ = false;
        physicsDown_.clear();
    }
    void beginFrame() {
        frameDown_ = std::move(pendingFrame_);
        pendingFrame_.clear();
    }

private:
    std::vector<std::pair<std::string, Key>> keyMap_;
    std::set<std::string> pendingPhysics_, physicsDown_, pendingFrame_, frameDown_;
    bool inPhysics_ = false;
    bool physicsHeld_ = false;
};

}  // namespace engine
