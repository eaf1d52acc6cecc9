#pragma once

// The World: every live object, the scenes, time, and the frame. step() is one frame;
// its order is written at the top of World::step (world.cpp). The engine's systems
// that the frame drives live beside it: trigger detection (physics/triggers.hpp),
// animations and tweens (anim/), and UI pointer hits (ui/raycast.hpp), which the
// backend or the automation port deliver between frames.
// Destruction comes last in a frame so that every step of the frame still sees the
// objects it was given at its start: a loop destroying its parent's children still
// counts them all. Every loop over objects or components runs over a snapshot: what is
// created during a step starts in the next frame, what is destroyed is skipped from
// then on.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/anim/animated.hpp"
#include "engine/anim/tweens.hpp"
#include "engine/input/input.hpp"
#include "engine/object.hpp"
#include "engine/physics/triggers.hpp"
#include "engine/random.hpp"
#include "engine/routine.hpp"

namespace engine {

class AudioDevice;

// A template builds an object tree (a prefab). Instantiating it runs the builder and
// then awakes the new objects as one unit.
using Template = std::function<GameObject&(World&)>;
using SceneBuilder = std::function<void(World&)>;

struct Camera {
    Vec2 center{0.0f, 0.0f};
    float halfHeight = 6.0f;      // orthographic size in world units
    float aspect = 16.0f / 9.0f;  // fixed landscape view; the window letterboxes it
};

class World {
public:
    static constexpr double kFixedStep = 0.02;

    explicit World(std::uint64_t seed = 1);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // ---- objects ----
    // Creates an object under `parent` (a root when null). Outside a scene build or
    // template instantiation, components added to it are awoken at once.
    GameObject& create(std::string name, GameObject* parent = nullptr);
    GameObject& instantiate(const Template& tmpl, Vec2 position, GameObject* parent = nullptr);
    // Destruction takes effect at the end of the frame; a scene load applies it at once,
    // at the start of the frame, before it builds the new scene.
    void destroy(GameObject& object);
    void destroy(GameObject* object) {
        if (object) destroy(*object);
    }
    void dontDestroyOnLoad(GameObject& object);

    // Lookups skip inactive and destroyed objects and go in creation order.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    GameObject* findByName(std::string_view name) const;  // first active object of that name
    GameObject* findByName(std::string_view name, bool includeInactive) const;
    template <class T>
    T* findObjectOfType() const {
        for (auto& o : objects_) {
            if (o->isDestroyed() || !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->isDestroyed() || !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) out.push_back(t);
        }
        return out;
    }
    // All objects in creation order, for the renderer and the automation port.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> roots() const;

    // ---- scenes ----
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Takes effect at the start of the next frame; a later request in the same frame wins.
    // Input pressed before the load took effect is dropped with the old scene.
    void loadScene(std::string name);
    const std::string& activeScene() const { return activeScene_; }
    const std::string& pendingScene() const { return pendingScene_; }
    using SceneListener = std::function<void(const std::string&)>;
    int addSceneLoadedListener(SceneListener listener);
    void removeSceneLoadedListener(int id);

    // ---- time ----
    double deltaTime() const { return deltaTime_; }
    double unscaledDeltaTime() const { return unscaledDelta_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale) {
        timeScale_ = scale < 0 ? 0 : scale;
        input_.holdPhysics(timeScale_ == 0);
    }
    std::uint64_t frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // ---- the frame ----
    void step(double frameSeconds);
    // Per-frame hooks run at the start of the routine step (the HTTP client polls here,
    // so a reply that arrived resumes its routine in the same step).
    int addFrameHook(std::function<void()> hook);
    void removeFrameHook(int id);
    void setRenderer(std::function<void(World&)> renderer) { renderer_ = std::move(renderer); }

    // ---- services ----
    // Templates the game asks for by name at run time (the player template...), kept by
    // the world that runs them (engine/resources/templates.cpp).
    void registerTemplate(std::string name, Template tmpl);
    const Template* findTemplate(std::string_view name) const;  // null when unknown
    // One value of type T for this world, made on first use and kept until the world
    // goes: a game's per-run switches and hand-offs that belong to no object.
    template <class T>
    T& state() {
        auto& slot = states_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    Random& random() { return random_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }
    AudioDevice* audioDevice() const { return audioDevice_; }
    void setAudioDevice(AudioDevice* device) { audioDevice_ = device; }
    // The global listener pause: while set, no source plays and isPlaying reads false.
    bool audioPaused() const { return audioPaused_; }
    void setAudioPaused(bool paused);
    // Unscaled seconds during which the listener was not paused: a paused source resumes
    // where it stopped, so its remaining length is measured on this clock.
    double audioTime() const { return audioTime_; }

    // The systems the frame drives: colliders enable into the trigger detection,
    // animation components into the animated set.
    Triggers& triggers() { return triggers_; }
    AnimatedSet& animated() { return animated_; }
    Tweens& tweens() { return tweens_; }

    // Counts changes to names and parent links, so a path resolved from an object (an
    // animation track's target) stays valid while the count is unchanged.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

private:
    friend class Component;
    friend class GameObject;

    struct Invocation {
        Component* owner;
        std::weak_ptr<const void> life;
        std::string name;
        double due;
        std::uint64_t seq;
    };
    struct RoutineEntry {
        Component* owner;
        std::weak_ptr<const void> life;
        Routine routine;
        bool dead = false;
    };
    // Resumes a routine up to its next wait; one that throws (logged) or finishes is dead.
    static void resume(RoutineEntry& e);

    void adopt(std::unique_ptr<Component>& c, GameObject& owner);
    void awakeObject(GameObject& o);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void onActiveChanged(GameObject& o, bool nowActive);
    void applySceneLoad();
    void runStarts();
    void physicsStep();
    void detectTriggers();
    void runUpdates();
    void runInvocations();
    void runRoutines();
    void flushDestroyed();
    void destroyNow(GameObject& o);
    void startRoutine(Component& owner, Routine r);
    void killRoutines(Component& owner);
    void beginBuild() {
        if (building_++ == 0) buildFirstId_ = nextId_;
    }
    void endBuild();

    std::vector<std::unique_ptr<GameObject>> objects_;
    // The objects with a component that overrides update or fixedUpdate, in creation
    // order; rebuilt when objects come or go or such a component is added.
    std::vector<GameObject*> behaviours_;
    bool behavioursDirty_ = true;
    const std::vector<GameObject*>& behaviourObjects();
    std::uint64_t nextId_ = 1;
    std::uint64_t nextComponentIndex_ = 1;
    int building_ = 0;
    std::uint64_t buildFirstId_ = 0;  // objects with a lower id existed before the build
    std::vector<GameObject*> builtObjects_;
    std::vector<Component*> pendingStart_;
    bool destroyPending_ = false;

    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    std::map<int, SceneListener> sceneListeners_;
    int nextListenerId_ = 1;

    double deltaTime_ = 0, unscaledDelta_ = 0, time_ = 0, unscaledTime_ = 0;
    double timeScale_ = 1.0;
    double fixedAccumulator_ = 0;
    std::uint64_t frameCount_ = 0;
    int targetFrameRate_ = 60;

    std::vector<Invocation> invocations_;
    std::uint64_t nextInvocationSeq_ = 0;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::map<int, std::function<void()>> frameHooks_;
    std::vector<int> hookIdBuffer_;
    std::vector<Component*> snapshotBuffer_;
    int nextHookId_ = 1;
    std::function<void(World&)> renderer_;

    Triggers triggers_;
    AnimatedSet animated_;
    Tweens tweens_;
    std::uint64_t hierarchyVersion_ = 0;

    Random random_;
    Input input_;
    Camera camera_;
    AudioDevice* audioDevice_ = nullptr;
    bool audioPaused_ = false;
    double audioTime_ = 0;
    std::map<std::string, Template, std::less<>> templates_;
    std::map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace engine
