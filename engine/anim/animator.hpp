#pragma once

// The animation controller: bool parameters, states that each play a clip, and
// transitions between states on parameter values or at the end of a clip.
// When its object is reactivated it starts again from the default state with the
// parameters at their defaults, as a freshly created controller would.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animated.hpp"
#include "engine/anim/clip.hpp"

namespace engine {

struct AnimCondition {
    std::string parameter;
    bool value = true;
};

struct AnimTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold
    bool atEnd = false;                     // also requires the current clip to have played to its end
};

class Animator : public Component, public Animated {
public:
    // Set up by the scene or template.
    std::map<std::string, std::shared_ptr<const AnimationClip>> states;
    std::string defaultState;
    std::vector<AnimTransition> transitions;
    std::map<std::string, bool> defaultParameters;

    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    // Plays a state from a normalised time (0 = start, 1 = end of its clip).
    void play(const std::string& state, float normalizedTime = 0.0f);
    void stopPlayback() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    float speed = 1.0f;

    const std::string& currentState() const { return current_; }
    float normalizedTime() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void advance(double scaledSeconds) override;

private:
    void enter(const std::string& state, float time);
    void checkTransitions();

    std::map<std::string, bool> parameters_;
    bool transitionsDue_ = true;  // a state was entered since the last check
    std::string current_;
    float time_ = 0.0f;
    bool stopped_ = false;
    std::uint64_t entries_ = 0;  // counts state entries, so advance sees an event change the state
    TrackTargets targets_;
    // A clip that has played to its end with no transition taken stays so until a state
    // is entered, a parameter is set or a transition or state is added: until then the
    // check is not repeated every frame.
    struct Settled {
        std::uint64_t entries, parameterSets;
        std::size_t transitions, states;
        bool operator==(const Settled&) const = default;
    };
    Settled settledKey() const { return {entries_, parameterSets_, transitions.size(), states.size()}; }
    std::optional<Settled> settled_;
    std::uint64_t parameterSets_ = 0;
};

// Plays clips by name on its object (the menu's sliding buttons).
class ClipAnimation : public Component, public Animated {
public:
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;

    bool play(const std::string& name);
    bool isPlaying() const { return playing_ != nullptr; }
    const std::string& lastPlayed() const { return lastPlayed_; }

    void onEnable() override;
    void onDisable() override;
    void advance(double scaledSeconds) override;

private:
    const AnimationClip* playing_ = nullptr;
    std::string lastPlayed_;
    float time_ = 0.0f;
    std::uint64_t plays_ = 0;  // counts play calls, so advance sees an event start a clip
    TrackTargets targets_;
};

}  // namespace engine
