#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/world.hpp"

namespace engine {

void Animator::awake() {
    parameters_ = defaultParameters;
    ++parameterSets_;
}

void Animator::onEnable() {
    world().animated().add(*this);
    parameters_ = defaultParameters;
    ++parameterSets_;
    stopped_ = false;
    speed = 1.0f;
    if (!defaultState.empty()) enter(defaultState, 0.0f);
}

void Animator::onDisable() { world().animated().remove(*this); }

void Animator::setBool(const std::string& name, bool value) {
    parameters_[name] = value;
    ++parameterSets_;
    checkTransitions();
}

bool Animator::getBool(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second;
}

bool Animator::hasParameter(const std::string& name) const {
    return parameters_.count(name) || defaultParameters.count(name);
}

void Animator::play(const std::string& state, float normalizedTime) {
    auto it = states.find(state);
    if (it == states.end()) return;
    stopped_ = false;
    enter(state, normalizedTime * (it->second ? it->second->length : 0.0f));
}

float Animator::normalizedTime() const {
    auto it = states.find(current_);
    if (it == states.end() || !it->second || it->second->length <= 0) return 0.0f;
    return time_ / it->second->length;
}

void Animator::enter(const std::string& state, float time) {
    ++entries_;
    current_ = state;
    time_ = time;
    transitionsDue_ = true;  // the new state's own transitions may already hold
    auto it = states.find(state);
    if (it == states.end() || !it->second) return;
    auto clip = it->second;
    targets_.reset();
    clip->apply(gameObject(), time_, targets_);
    clip->fireEvents(gameObject(), time_ - 2 * AnimationClip::kTimeTolerance, time_);
}

void Animator::checkTransitions() {
    transitionsDue_ = false;
    auto clipIt = states.find(current_);
    const AnimationClip* clip = clipIt != states.end() ? clipIt->second.get() : nullptr;
    bool ended = !clip || (!clip->loop && time_ >= clip->length);
    for (const auto& t : transitions) {
        if (!t.from.empty() && t.from != current_) continue;
        if (t.from.empty() && t.to == current_) continue;
        if (t.atEnd && !ended) continue;
        bool ok = std::all_of(t.conditions.begin(), t.conditions.end(),
                              [&](const AnimCondition& c) { return getBool(c.parameter) == c.value; });
        if (ok) {
            enter(t.to, 0.0f);
            return;
        }
    }
}

void Animator::advance(double scaledSeconds) {
    if (stopped_ || !isActiveAndEnabled()) return;
    auto it = states.find(current_);
    if (it == states.end() || !it->second) {
        checkTransitions();
        return;
    }
    const auto clipOwner = it->second;
    const AnimationClip& clip = *clipOwner;
    // An event may play another state or set a parameter that leaves this one; the new
    // state has then set the pose and the time, and this clip must not overwrite them.
    const std::uint64_t entry = entries_;
    auto left = [&] { return entries_ != entry; };
    constexpr float tol = AnimationClip::kTimeTolerance;
    float from = time_;
    float to = from + static_cast<float>(scaledSeconds) * speed;
    if (clip.loop && clip.length > 0 && to > clip.length) {
        clip.fireEvents(gameObject(), from, clip.length);
        if (left()) return;
        to = std::fmod(to, clip.length);
        clip.fireEvents(gameObject(), -2 * tol, to);
        if (left()) return;
    } else {
        if (!clip.loop && to + tol >= clip.length) to = clip.length;
        to = std::min(to, clip.length);
        clip.fireEvents(gameObject(), from, to);
        if (left()) return;
    }
    time_ = to;
    clip.apply(gameObject(), time_, targets_);
    // Conditions change only through setBool, which checks at once; what else can make a
    // transition hold is entering a state or the clip reaching its end.
    if (transitionsDue_) {
        checkTransitions();
    } else if (!clip.loop && time_ >= clip.length && settled_ != settledKey()) {
        checkTransitions();
        // Nothing taken: nothing will be until one of the settled key's parts changes.
        if (entries_ == entry) settled_ = settledKey();
    }
}

void ClipAnimation::onEnable() { world().animated().add(*this); }
void ClipAnimation::onDisable() {
    world().animated().remove(*this);
    playing_ = nullptr;
}

bool ClipAnimation::play(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end() || !it->second) return false;
    ++plays_;
    playing_ = it->second.get();
    lastPlayed_ = name;
    time_ = 0.0f;
    targets_.reset();
    playing_->apply(gameObject(), 0.0f, targets_);
    playing_->fireEvents(gameObject(), -2 * AnimationClip::kTimeTolerance, 0.0f);
    return true;
}

void ClipAnimation::advance(double scaledSeconds) {
    if (!playing_ || !isActiveAndEnabled()) return;
    const AnimationClip* clip = playing_;
    const std::uint64_t play = plays_;
    float from = time_;
    float to = from + static_cast<float>(scaledSeconds);
    if (to + AnimationClip::kTimeTolerance >= clip->length) to = clip->length;
    clip->fireEvents(gameObject(), from, to);
    // An event that played a clip (this one again, or another) or stopped this one has
    // set what plays now.
    if (plays_ != play || playing_ != clip) return;
    time_ = to;
    clip->apply(gameObject(), time_, targets_);
    if (time_ >= clip->length && playing_ == clip) {
        if (clip->loop)
            time_ = 0.0f;
        else
            playing_ = nullptr;
    }
}

}  // namespace engine
