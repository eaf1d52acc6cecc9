#pragma once

// Animation clips: keyframed tracks on the animated object or its descendants, and
// events that call named operations on the animated object at set times.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.hpp"

namespace engine {

enum class AnimProperty { PositionX, PositionY, Rotation, ScaleX, ScaleY, Active, ColliderEnabled };

struct Keyframe {
    float time;
    float value;
};

struct AnimTrack {
    std::string path;  // child path from the animated object; empty for the object itself
    AnimProperty property;
    std::vector<Keyframe> keys;  // sorted by time; Active and ColliderEnabled step, others interpolate linearly

    float sample(float t) const;
};

struct AnimationClip;

class Collider2D;

// The target object of each track of one clip under one root, found by path once and
// found again only when the world's names or parent links have changed since: a player
// applies its clip every frame, and the tree it animates rarely changes. A collider
// track also keeps the target's colliders while its list of components is unchanged.
class TrackTargets {
public:
    struct Target {
        GameObject* object = nullptr;
        std::size_t components = 0;  // the object's component count when `colliders` was taken
        std::vector<Collider2D*> colliders;
        bool collidersTaken = false;
    };
    Target& target(const AnimationClip& clip, GameObject& root, std::size_t track);
    // Forgets what was found: a player calls it when it starts a clip.
    void reset() { clip_ = nullptr; }

private:
    void resolve(const AnimationClip& clip, GameObject& root);
    const AnimationClip* clip_ = nullptr;
    const GameObject* root_ = nullptr;
    std::uint64_t version_ = 0;
    std::vector<Target> targets_;
};

struct AnimEvent {
    float time;
    std::string operation;
};

struct AnimationClip {
    // Clip time is a sum of float frame steps (60 steps of 1/60 s come to 0.9999997), so
    // a time within this of a key, an event or the end counts as having reached it.
    static constexpr float kTimeTolerance = 1e-5f;

    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;

    // Applies every track at time t to `root`'s tree.
    void apply(GameObject& root, float t) const;
    void apply(GameObject& root, float t, TrackTargets& targets) const;
    // Calls the events in (from, to] on `root` (to >= from; a looping clip passes the
    // wrapped interval in two calls), both ends moved up by kTimeTolerance.
    void fireEvents(GameObject& root, float from, float to) const;
};

}  // namespace engine
