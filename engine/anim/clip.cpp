#include "engine/anim/clip.hpp"

#include <algorithm>
#include <array>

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
void setValue(const AnimTrack& track, GameObject& target, float v) {
    switch (track.property) {
        case AnimProperty::PositionX: target.localPosition.x = v; break;
        case AnimProperty::PositionY: target.localPosition.y = v; break;
        case AnimProperty::Rotation: target.localRotation = v; break;
        case AnimProperty::ScaleX: target.localScale.x = v; break;
        case AnimProperty::ScaleY: target.localScale.y = v; break;
        case AnimProperty::Active: target.setActive(v >= 0.5f); break;
        case AnimProperty::ColliderEnabled: break;  // set by the callers, on the target's own colliders
    }
}

// The target's own colliders (not its children's), as they are now.
std::vector<Collider2D*> collidersOf(const GameObject& target) {
    std::vector<Collider2D*> out;
    for (auto& c : target.components())
        if (auto* collider = dynamic_cast<Collider2D*>(c.get())) out.push_back(collider);
    return out;
}

GameObject* findTarget(GameObject& root, const std::string& path) { return path.empty() ? &root : root.find(path); }
}  // namespace

TrackTargets::Target& TrackTargets::target(const AnimationClip& clip, GameObject& root, std::size_t track) {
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
    targets_.resize(clip.tracks.size());
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) targets_[i].object = findTarget(root, clip.tracks[i].path);
}

void AnimationClip::apply(GameObject& root, float t) const {
    for (const auto& track : tracks) {
        GameObject* target = findTarget(root, track.path);
        if (!target) continue;
        float v = track.sample(t);
        if (track.property != AnimProperty::ColliderEnabled) {
            setValue(track, *target, v);
            continue;
        }
        for (Collider2D* c : collidersOf(*target)) c->setEnabled(v >= 0.5f);
    }
}

void AnimationClip::apply(GameObject& root, float t, TrackTargets& targets) const {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AnimTrack& track = tracks[i];
        TrackTargets::Target* target = &targets.target(*this, root, i);
        if (!target->object) continue;
        float v = track.sample(t);
        if (track.property != AnimProperty::ColliderEnabled) {
            setValue(track, *target->object, v);
            continue;
        }
        // Components are only ever added, so an unchanged count is an unchanged list.
        if (!target->collidersTaken || target->components != target->object->components().size()) {
            target->colliders = collidersOf(*target->object);
            target->components = target->object->components().size();
            target->collidersTaken = true;
        }
        // A copy: enabling one may apply a clip of this player again and find anew. An
        // object has one or two colliders, so the copy stays on the stack.
        const std::size_t n = target->colliders.size();
        std::array<Collider2D*, 4> few{};
        std::vector<Collider2D*> many;
        Collider2D* const* list = few.data();
        if (n <= few.size()) {
            std::copy(target->colliders.begin(), target->colliders.end(), few.begin());
        } else {
            many = target->colliders;
            list = many.data();
        }
        for (std::size_t k = 0; k < n; ++k) list[k]->setEnabled(v >= 0.5f);
    }
}

void AnimationClip::fireEvents(GameObject& root, float from, float to) const {
    for (const auto& e : events)
        if (e.time > from + kTimeTolerance && e.time <= to + kTimeTolerance) root.sendMessage(e.operation);
}

}  // namespace engine
