#include "engine/anim/clip.hpp"

#include "engine/physics/collider.hpp"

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

void AnimationClip::apply(GameObject& root, float t) const {
    for (const auto& track : tracks) {
        GameObject* target = track.path.empty() ? &root : root.find(track.path);
        if (!target) continue;
        float v = track.sample(t);
        switch (track.property) {
            case AnimProperty::PositionX: target->localPosition.x = v; break;
            case AnimProperty::PositionY: target->localPosition.y = v; break;
            case AnimProperty::Rotation: target->localRotation = v; break;
            case AnimProperty::ScaleX: target->localScale.x = v; break;
            case AnimProperty::ScaleY: target->localScale.y = v; break;
            case AnimProperty::Active: target->setActive(v >= 0.5f); break;
            case AnimProperty::ColliderEnabled:
                for (auto* c : target->getComponentsInChildren<Collider2D>(true))
                    if (&c->gameObject() == target) c->setEnabled(v >= 0.5f);
                break;
        }
    }
}

void AnimationClip::fireEvents(GameObject& root, float from, float to) const {
    for (const auto& e : events)
        if (e.time > from + kTimeTolerance && e.time <= to + kTimeTolerance) root.sendMessage(e.operation);
}

}  // namespace engine
