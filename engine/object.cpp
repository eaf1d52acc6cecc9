/*
 * Carries out state changes on components and game objects and hands the lifecycle work to the
 * World. Components reach the World through their owner; delayed calls and routines are handed to
 * it rather than kept in the component. Changes of the active flag or parent are applied first,
 * and the World is told only if the effective state changed. World position, scale and rotation
 * are not stored but worked out up the parent chain on each call.
 */
#include "engine/object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"
#include "engine/routine.hpp"
#include "engine/world.hpp"

namespace engine {

// ---- Component ----

Component::~Component() = default;

// Needs owner_, which attach sets, so a component's constructor cannot use this or the calls built
// on it, such as invoke.
World& Component::world() const { return owner_->world(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before the component has awoken, or on an inactive object, only the flag changes.
    if (!awoken_ || owner_->isDestroyed() || !owner_->activeInHierarchy()) return;
    if (on)
        world().enableComponent(*this);
    else
        world().disableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && !owner_->isDestroyed() && owner_->activeInHierarchy();
}

void Component::defineOperation(std::string name, std::function<void()> fn) {
    operations_[std::move(name)] = std::move(fn);
}

bool Component::hasOperation(std::string_view name) const {
    return operations_.find(std::string(name)) != operations_.end();
}

bool Component::callOperation(std::string_view name) {
    auto it = operations_.find(std::string(name));
    if (it == operations_.end()) return false;
    auto fn = it->second;  // the operation may redefine itself
    fn();
    return true;
}

void Component::invoke(std::string name, double delay) {
    if (!hasOperation(name)) {
        log::error("invoke: " + owner_->name() + " has no operation " + name);
        return;
    }
    World& w = world();
    // life_ goes along with the raw pointer. At time 10 a delay of 2 is stored as due at 12, and
    // the sequence number tells apart entries due at the same time.
    w.invocations_.push_back({this, life_, std::move(name), w.time() + delay, w.nextInvocationSeq_++});
}

void Component::cancelInvoke(std::string_view name) {
    auto& v = world().invocations_;
    std::erase_if(v, [&](const World::Invocation& i) { return i.owner == this && i.name == name; });
}

void Component::cancelInvoke() {
    auto& v = world().invocations_;
    std::erase_if(v, [&](const World::Invocation& i) { return i.owner == this; });
}

bool Component::isInvoking(std::string_view name) const {
    const auto& v = owner_->world().invocations_;
    return std::any_of(v.begin(), v.end(),
                       [&](const World::Invocation& i) { return i.owner == this && i.name == name; });
}

void Component::startRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }

void Component::stopAllRoutines() { world().killRoutines(*this); }

// ---- GameObject ----

GameObject::GameObject(World& world, std::string name, std::uint64_t id)
    : world_(&world), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    if (component->wantsUpdate_ || component->wantsFixedUpdate_) world_->behavioursDirty_ = true;
    auto& stored = components_.emplace_back(std::move(component));
    world_->adopt(stored, *this);
}

void GameObject::setName(std::string name) {
    name_ = std::move(name);
    ++world_->hierarchyVersion_;
}

GameObject* GameObject::child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }

// Follows the path one direct child at a time: "A/B" looks up A, then B below it. The first child
// with a matching name wins, inactive ones included, and an empty path returns this object.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

GameObject& GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return *r;
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void GameObject::setParent(GameObject* parent) {
    if (parent == parent_ || parent == this) return;
    // Read before relinking, so propagateActive can compare old and new state. localPosition is
    // kept, so the world position may change with the new parent.
    bool wasActive = activeInHierarchy();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    ++world_->hierarchyVersion_;
    propagateActive(wasActive);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    propagateActive(wasActive);
}

void GameObject::propagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    // Switching a child under an inactive parent changes nothing in effect, so the World is not
    // called.
    if (now != wasActive) world_->onActiveChanged(*this, now);
}

// Scale, then rotate, then shift by the parent: local (1, 0) under a parent at (10, 0), turned 90
// degrees and scaled by 2, becomes (2, 0), then (0, 2), then (10, 2).
Vec2 GameObject::position() const {
    if (!parent_) return localPosition;
    Vec2 ps = parent_->lossyScale();
    float r = parent_->rotation() * 3.14159265f / 180.0f;
    Vec2 p = Vec2::scaled(localPosition, ps);
    if (r == 0.0f) return parent_->position() + p;  // most parents do not turn: spare the sine
    Vec2 rotated{p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
    return parent_->position() + rotated;
}

// Undoes position() in reverse order: world (10, 2) under a parent at (10, 0), turned 90 degrees
// and scaled by 2, gives (0, 2), then (2, 0), then local (1, 0). An axis with zero scale cannot be
// divided back, so its local coordinate becomes 0.
void GameObject::setPosition(Vec2 worldPosition) {
    if (!parent_) {
        localPosition = worldPosition;
        return;
    }
    Vec2 d = worldPosition - parent_->position();
    float r = -parent_->rotation() * 3.14159265f / 180.0f;
    Vec2 unrotated{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
    Vec2 ps = parent_->lossyScale();
    localPosition = {ps.x != 0 ? unrotated.x / ps.x : 0.0f, ps.y != 0 ? unrotated.y / ps.y : 0.0f};
}

Vec2 GameObject::lossyScale() const { return parent_ ? Vec2::scaled(parent_->lossyScale(), localScale) : localScale; }

float GameObject::rotation() const { return parent_ ? parent_->rotation() + localRotation : localRotation; }

bool GameObject::sendMessage(std::string_view operation) {
    bool any = false;
    // Copy: an operation may add components.
    std::vector<Component*> list;
    // Components added by an operation are not in the list, so this message does not reach them.
    for (auto& c : components_) list.push_back(c.get());
    for (auto* c : list)
        if (c->callOperation(operation)) any = true;
    return any;
}

}  // namespace engine
