#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/audio/audio.hpp"
#include "engine/log.hpp"

namespace engine {

double routineTime(World& world) { return world.time(); }

namespace {
constexpr double kEpsilon = 1e-9;
}

World::World(std::uint64_t seed) : random_(seed) {
    // The standard buttons of dialogs and menus; a game maps its own.
    input_.mapKey("Cancel", Key::Escape);
    input_.mapKey("Submit", Key::Return);
}

World::~World() {
    // Tear down without lifecycle calls: the program is ending.
    routines_.clear();
    invocations_.clear();
    triggers_.clear();
    animated_.clear();
    tweens_.clear();
    objects_.clear();
}

// ---------------------------------------------------------------- objects

GameObject& World::create(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name), nextId_++);
    GameObject& o = *owned;
    objects_.push_back(std::move(owned));
    behavioursDirty_ = true;
    if (parent) o.setParent(parent);
    if (building_ > 0) builtObjects_.push_back(&o);
    return o;
}

GameObject& World::instantiate(const Template& tmpl, Vec2 position, GameObject* parent) {
    beginBuild();
    GameObject& o = tmpl(*this);
    if (parent) o.setParent(parent);
    o.setPosition(position);
    endBuild();
    return o;
}

void World::endBuild() {
    if (--building_ > 0) return;
    auto built = std::move(builtObjects_);
    builtObjects_.clear();
    for (GameObject* o : built)
        if (!o->isDestroyed() && o->activeInHierarchy()) awakeObject(*o);
}

void World::adopt(std::unique_ptr<Component>& c, GameObject& owner) {
    c->creationIndex_ = nextComponentIndex_++;
    if (building_ > 0) {
        // Awoken when the build ends, with the build's objects; that includes an object
        // from before the build (a persistent root) that gets a component during it.
        if (owner.id() < buildFirstId_ &&
            std::find(builtObjects_.begin(), builtObjects_.end(), &owner) == builtObjects_.end())
            builtObjects_.push_back(&owner);
        return;
    }
    if (owner.isDestroyed() || !owner.activeInHierarchy()) return;  // awoken when first active
    Component& comp = *c;
    comp.awoken_ = true;
    comp.awake();
    if (comp.enabled_ && !owner.isDestroyed() && owner.activeInHierarchy()) enableComponent(comp);
}

void World::awakeObject(GameObject& o) {
    // Index loop: awake may add components to this object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.awoken_) continue;
        c.awoken_ = true;
        c.awake();
        // An object destroyed during its own creation gets no further calls.
        if (c.enabled_ && !o.isDestroyed() && o.activeInHierarchy()) enableComponent(c);
    }
}

void World::enableComponent(Component& c) {
    if (c.enableCalled_) return;
    c.enableCalled_ = true;
    c.onEnable();
    if (!c.started_) pendingStart_.push_back(&c);
}

void World::disableComponent(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    c.onDisable();
}

void World::onActiveChanged(GameObject& root, bool nowActive) {
    // Visit the subtree whose hierarchy-active state changed with `root`.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o != &root && !o->activeSelf_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (nowActive) {
                if (o->isDestroyed()) continue;
                if (!c.awoken_) {
                    if (building_ > 0) continue;
                    c.awoken_ = true;
                    c.awake();
                }
                if (c.enabled_ && !o->isDestroyed() && o->activeInHierarchy()) enableComponent(c);
            } else {
                killRoutines(c);
                disableComponent(c);
            }
        }
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
}

void World::destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyRequested_ = true;
        for (auto& c : o->components_) killRoutines(*c);
        for (auto* ch : o->children_) stack.push_back(ch);
    }
    destroyPending_ = true;
}

void World::dontDestroyOnLoad(GameObject& object) { object.root().persistent_ = true; }

void World::flushDestroyed() {
    while (destroyPending_) {
        destroyPending_ = false;
        std::vector<GameObject*> doomed;
        for (auto& o : objects_)
            if (o->destroyRequested_) doomed.push_back(o.get());
        // A child created under (or moved to) an object after its destroy call goes with
        // it: it must not outlive its parent with a dangling parent pointer.
        for (std::size_t i = 0; i < doomed.size(); ++i)
            for (GameObject* ch : doomed[i]->children_)
                if (!ch->destroyRequested_) {
                    ch->destroyRequested_ = true;
                    for (auto& c : ch->components_) killRoutines(*c);
                    doomed.push_back(ch);
                }
        const std::unordered_set<const GameObject*> doomedSet(doomed.begin(), doomed.end());
        for (GameObject* o : doomed) {
            for (auto& c : o->components_) disableComponent(*c);
            for (auto& c : o->components_)
                if (c->awoken_) c->onDestroy();
        }
        std::unordered_set<const Component*> dead;
        for (GameObject* o : doomed)
            for (auto& c : o->components_) dead.insert(c.get());
        std::erase_if(invocations_, [&](const Invocation& i) { return dead.count(i.owner) > 0; });
        std::erase_if(routines_, [&](const std::unique_ptr<RoutineEntry>& r) { return dead.count(r->owner) > 0; });
        std::erase_if(pendingStart_, [&](Component* c) { return dead.count(c) > 0; });
        // Unlink from every parent that stays, including one destroyed by an onDestroy
        // above: it lives until the next round and must not keep a freed child.
        for (GameObject* o : doomed)
            if (o->parent_ && !doomedSet.count(o->parent_)) std::erase(o->parent_->children_, o);
        ++hierarchyVersion_;
        std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) { return doomedSet.count(o.get()) > 0; });
        behavioursDirty_ = true;
    }
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->isDestroyed() && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->isDestroyed() && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

GameObject* World::findByName(std::string_view name) const { return findByName(name, false); }

GameObject* World::findByName(std::string_view name, bool includeInactive) const {
    for (auto& o : objects_)
        if (!o->isDestroyed() && o->name() == name && (includeInactive || o->activeInHierarchy())) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->parent_) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------- scenes

void World::registerScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

bool World::hasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

void World::loadScene(std::string name) {
    if (!hasScene(name)) {
        log::error("loadScene: no scene named " + name);
        return;
    }
    pendingScene_ = std::move(name);
}

int World::addSceneLoadedListener(SceneListener listener) {
    int id = nextListenerId_++;
    sceneListeners_[id] = std::move(listener);
    return id;
}

void World::removeSceneLoadedListener(int id) { sceneListeners_.erase(id); }

void World::applySceneLoad() {
    if (pendingScene_.empty()) return;
    std::string name = std::exchange(pendingScene_, {});
    input_.dropPending();  // pressed for the scene that goes
    for (auto& o : objects_)
        if (!o->parent_ && !o->persistent_) destroy(*o);
    flushDestroyed();
    activeScene_ = name;
    beginBuild();
    scenes_.at(name)(*this);
    endBuild();
    auto listeners = sceneListeners_;
    for (auto& [id, fn] : listeners)
        if (sceneListeners_.count(id)) fn(name);
}

// ---------------------------------------------------------------- the frame

// One frame, in this order:
//   1. apply the scene load requested during the previous frame (its objects are
//      destroyed at once, the new scene is built and awoken, the listeners run);
//   2. advance time by the frame time times the time scale;
//   3. run pending starts (earlier start order first, then creation order);
//   4. physics steps of 0.02 s of scaled time each: fixedUpdate, then trigger
//      detection and onTriggerEnter for each new overlap;
//   5. input: the presses since the last frame become this frame's buttons (clicks are
//      not part of the frame: the backend and the port deliver them between frames);
//   6. update;
//   7. animations, then tweens, then due delayed calls, then the frame hooks and the
//      routines;
//   8. render;
//   9. destroy what was destroyed during the frame.
void World::step(double frameSeconds) {
    applySceneLoad();

    unscaledDelta_ = frameSeconds;
    deltaTime_ = frameSeconds * timeScale_;
    unscaledTime_ += frameSeconds;
    time_ += deltaTime_;
    if (!audioPaused_) audioTime_ += frameSeconds;
    ++frameCount_;

    runStarts();
    physicsStep();

    input_.beginFrame();
    runUpdates();

    animated_.advance(deltaTime_);
    tweens_.advance(deltaTime_);
    runInvocations();
    runRoutines();

    if (renderer_) renderer_(*this);
    flushDestroyed();
}

void World::runStarts() {
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    std::stable_sort(pending.begin(), pending.end(), [](Component* a, Component* b) {
        if (a->startOrder() != b->startOrder()) return a->startOrder() < b->startOrder();
        return a->creationIndex_ < b->creationIndex_;
    });
    for (Component* c : pending) {
        if (c->started_ || !c->enableCalled_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
}

namespace {
// Only components that override the hook are visited: an object none of whose
// components does (shapes, labels, images: most of a scene) costs one flag test.
// `buffer` lends its storage to the snapshot, so a frame allocates nothing for it.
template <class ObjectWants, class Wants, class Fn>
void forEachLiveBehaviour(const std::vector<GameObject*>& objects, std::vector<Component*>& buffer,
                          ObjectWants&& objectWants, Wants&& wants, Fn&& fn) {
    std::vector<Component*> snapshot = std::move(buffer);
    snapshot.clear();
    for (GameObject* o : objects) {
        if (!objectWants(*o) || o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (wants(*c)) snapshot.push_back(c.get());
    }
    for (Component* c : snapshot) fn(*c);
    buffer = std::move(snapshot);
}
}  // namespace

const std::vector<GameObject*>& World::behaviourObjects() {
    if (behavioursDirty_) {
        behaviours_.clear();
        for (auto& o : objects_)
            if (o->wantsUpdate_ || o->wantsFixedUpdate_) behaviours_.push_back(o.get());
        behavioursDirty_ = false;
    }
    return behaviours_;
}

void World::physicsStep() {
    fixedAccumulator_ += deltaTime_;
    while (fixedAccumulator_ + kEpsilon >= kFixedStep) {
        fixedAccumulator_ -= kFixedStep;
        input_.beginPhysicsStep();
        forEachLiveBehaviour(
            behaviourObjects(), snapshotBuffer_, [](const GameObject& o) { return o.wantsFixedUpdate_; },
            [](const Component& c) { return c.wantsFixedUpdate_; },
            [](Component& c) {
                if (c.started_ && c.isActiveAndEnabled()) c.fixedUpdate();
            });
        detectTriggers();
        input_.endPhysicsStep();
    }
}

void World::detectTriggers() {
    auto notify = [](Collider2D* self, Collider2D* other) {
        GameObject& receiver = self->receiver();
        GameObject& otherObject = other->gameObject();
        if (receiver.isDestroyed() || otherObject.isDestroyed()) return;
        std::vector<Component*> list;
        for (auto& c : receiver.components()) list.push_back(c.get());
        for (Component* c : list)
            if (c->started_ && c->isActiveAndEnabled()) c->onTriggerEnter(otherObject);
    };
    for (auto [a, b] : triggers_.detect()) {
        notify(a, b);
        notify(b, a);
    }
}

void World::runUpdates() {
    forEachLiveBehaviour(
        behaviourObjects(), snapshotBuffer_, [](const GameObject& o) { return o.wantsUpdate_; },
        [](const Component& c) { return c.wantsUpdate_; },
        [](Component& c) {
            if (c.started_ && c.isActiveAndEnabled()) c.update();
        });
}

void World::runInvocations() {
    std::uint64_t seqLimit = nextInvocationSeq_;
    std::vector<std::pair<double, std::uint64_t>> due;
    for (auto& i : invocations_)
        if (i.seq < seqLimit && i.due <= time_ + kEpsilon) due.emplace_back(i.due, i.seq);
    std::sort(due.begin(), due.end());
    for (auto [when, seq] : due) {
        auto it = std::find_if(invocations_.begin(), invocations_.end(),
                               [seq = seq](const Invocation& i) { return i.seq == seq; });
        if (it == invocations_.end()) continue;  // cancelled by an earlier call
        Invocation call = *it;
        invocations_.erase(it);
        if (call.life.expired() || call.owner->gameObject().isDestroyed()) continue;
        call.owner->callOperation(call.name);
    }
}

int World::addFrameHook(std::function<void()> hook) {
    int id = nextHookId_++;
    frameHooks_[id] = std::move(hook);
    return id;
}

void World::removeFrameHook(int id) { frameHooks_.erase(id); }

void World::startRoutine(Component& owner, Routine r) {
    if (!r.valid()) return;
    if (owner.gameObject().isDestroyed() || !owner.gameObject().activeInHierarchy()) {
        log::warning("routine not started: " + owner.gameObject().name() + " is inactive");
        return;
    }
    r.handle().promise().world = this;
    auto entry = std::make_unique<RoutineEntry>(RoutineEntry{&owner, owner.lifeToken(), std::move(r)});
    RoutineEntry* e = entry.get();
    routines_.push_back(std::move(entry));
    resume(*e);
}

void World::resume(RoutineEntry& e) {
    e.routine.handle().resume();
    auto& p = e.routine.handle().promise();
    if (p.failure) {
        e.dead = true;
        try {
            std::rethrow_exception(p.failure);
        } catch (const std::exception& ex) {
            log::error(std::string("routine failed: ") + ex.what());
        } catch (...) {
            log::error("routine failed");
        }
    }
    if (e.routine.done()) e.dead = true;
}

void World::killRoutines(Component& owner) {
    for (auto& r : routines_)
        if (r->owner == &owner) r->dead = true;
}

void World::runRoutines() {
    // The hooks there at the start, skipping any removed meanwhile; each runs from a copy,
    // so a hook may remove itself.
    std::vector<int> ids = std::move(hookIdBuffer_);
    ids.clear();
    for (auto& [id, fn] : frameHooks_) ids.push_back(id);
    for (int id : ids) {
        auto it = frameHooks_.find(id);
        if (it == frameHooks_.end()) continue;
        std::function<void()> hook = it->second;
        hook();
    }
    hookIdBuffer_ = std::move(ids);

    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->dead) continue;
        if (e->life.expired() || e->owner->gameObject().isDestroyed() || !e->owner->gameObject().activeInHierarchy()) {
            e->dead = true;
            continue;
        }
        auto& p = e->routine.handle().promise();
        bool go = (p.resumeAt >= 0 && time_ + kEpsilon >= p.resumeAt) || (p.ready && p.ready());
        if (!go) continue;
        p.resumeAt = -1.0;
        p.ready = nullptr;
        resume(*e);
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return r->dead; });
}

// ---------------------------------------------------------------- services

void World::setAudioPaused(bool paused) {
    audioPaused_ = paused;
    if (audioDevice_) audioDevice_->setPaused(paused);
}

}  // namespace engine
