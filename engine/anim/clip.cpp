#include "engine/anim/clip.hpp"

#include "engine/physics/collider.hpp"
#include "engine/world.hpp"

namespace engine {

float AnimTrack::sample(float t) const {
    if (keys.empty()) return 0.0f;
    bool step = property == AnimProperty::Active || property == AnimProperty::ColliderEnabled;
    // A switch keyed at 0.4 s takes effect in the frame that reaches 0.4 s.
    if (step) t += AnimationClip::kTimeTolerance;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].time) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            if (step) return a.value;
            float u = (t - a.time) / (b.time - a.time);
            return a.value + (b.value - a.value) * u;
        }
    }
    return keys.back().value;
}

namespace {
void applyTrack(const AnimTrack& track, GameObject* target, float t) {
    if (!target) return;
    float v = track.sample(t);
    switch (track.property) {
        case AnimProperty::PositionX: target->localPosition.x = v; break;
        case AnimProperty::PositionY: target->localPosition.y = v; break;
        case AnimProperty::Rotation: target->localRotation = v; break;
        case AnimProperty::ScaleX: target->localScale.x = v; break;
        case AnimProperty::ScaleY: target->localScale.y = v; break;
        case AnimProperty::Active: target->setActive(v >= 0.5f); break;
        case AnimProperty::ColliderEnabled:
            // The target's own colliders, not its children's. Index loop: enabling
            // one may add components.
            for (std::size_t i = 0; i < target->components().size(); ++i)
                if (auto* c = dynamic_cast<Collider2D*>(target->components()[i].get())) c->setEnabled(v >= 0.5f);
            break;
    }
}

GameObject* findTarget(GameObject& root, const std::string& path) { return path.empty() ? &root : root.find(path); }
}  // namespace

GameObject* TrackTargets::target(const AnimationClip& clip, GameObject& root, std::size_t track) {
    // Checked per track: applying one (an object switched on) may rename or move others.
    if (&clip != clip_ || &root != root_ || root.world().hierarchyVersion() != version_ ||
        targets_.size() != clip.tracks.size())
        resolve(clip, root);
    return targets_[track];
}

void TrackTargets::resolve(const AnimationClip& clip, GameObject& root) {
    clip_ = &clip;
    root_ = &root;
    version_ = root.world().hierarchyVersion();
    targets_.clear();
    for (const auto& track : clip.tracks) targets_.push_back(findTarget(root, track.path));
}

void AnimationClip::apply(GameObject& root, float t) const {
    for (const auto& track : tracks) applyTrack(track, findTarget(root, track.path), t);
}

void AnimationClip::apply(GameObject& root, float t, TrackTargets& targets) const {
    for (std::size_t i = 0; i < tracks.size(); ++i) applyTrack(tracks[i], targets.target(*this, root, i), t);
}

void AnimationClip::fireEvents(GameObject& root, float from, float to) const {
    for (const auto& e : events)
        if (e.time > from + kTimeTolerance && e.time <= to + kTimeTolerance) root.sendMessage(e.operation);
}

}  // namespace engine
