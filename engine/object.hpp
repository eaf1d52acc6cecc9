#pragma once

// Game objects and components.
//
// A GameObject has a name, a tag, an active flag, a parent with ordered children, a 2D
// transform and components. The World owns every object; objects refer to each other
// through Ref<T>, which reads as null after destruction. Components receive the
// lifecycle calls in the order the World documents (world.hpp).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/ref.hpp"
#include "engine/vec.hpp"

namespace engine {

class World;
class GameObject;
class Routine;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and its object active in the hierarchy and not being destroyed.
    bool isActiveAndEnabled() const;

    // Lifecycle hooks. Override what the component needs.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void onTriggerEnter(GameObject& /*other*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Lower values start first among components whose start is pending in the same frame.
    virtual int startOrder() const { return 0; }

    // Named operations: delayed calls, clip events, messages and buttons reach a
    // component's behaviour by name, so logs and cancellation can name them.
    void defineOperation(std::string name, std::function<void()> fn);
    bool hasOperation(std::string_view name) const;
    bool callOperation(std::string_view name);

    // Runs the named operation `delay` seconds of scaled time from now. Dies with the component.
    void invoke(std::string name, double delay);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

    // Starts a routine owned by this component: it runs at once to its first wait and is
    // then resumed by the frame loop. It stops when the object is deactivated or destroyed.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    std::shared_ptr<const void> lifeToken() const { return life_; }
    std::uint64_t creationIndex() const { return creationIndex_; }

private:
    friend class GameObject;
    friend class World;

    GameObject* owner_ = nullptr;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::unordered_map<std::string, std::function<void()>> operations_;
    std::uint64_t creationIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;     // onEnable ran and onDisable has not
    bool wantsUpdate_ = true;       // overrides update (set by addComponent)
    bool wantsFixedUpdate_ = true;  // overrides fixedUpdate
};

class GameObject {
public:
    GameObject(World& world, std::string name, std::uint64_t id);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& world() const { return *world_; }
    std::uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    std::string tag = "Untagged";

    // Hierarchy. Children are kept in order; an object being destroyed stays in its
    // parent's list until the end of the frame.
    GameObject* parent() const { return parent_; }
    void setParent(GameObject* parent);
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t index) const;
    const std::vector<GameObject*>& children() const { return children_; }
    // A direct child by name, or a path "A/B/C" of direct children. Null when absent.
    GameObject* find(std::string_view path) const;
    GameObject& root();
    std::string path() const;  // "Root/Child/Name", for messages

    // Active state.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Transform. Positions and scales are local to the parent; UI objects use canvas
    // units and `size` for their rectangle.
    Vec2 localPosition;
    Vec2 localScale{1.0f, 1.0f};
    float localRotation = 0.0f;  // degrees, counter-clockwise
    Vec2 size;
    Vec2 position() const;
    void setPosition(Vec2 worldPosition);
    Vec2 lossyScale() const;
    float rotation() const;

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        // The frame loops skip components that keep the empty update or fixedUpdate.
        ref.wantsUpdate_ = overrides<T>(&T::update);
        ref.wantsFixedUpdate_ = overrides<T>(&T::fixedUpdate);
        wantsUpdate_ = wantsUpdate_ || ref.wantsUpdate_;
        wantsFixedUpdate_ = wantsFixedUpdate_ || ref.wantsFixedUpdate_;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object's components of type T, then its descendants', in hierarchy order.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        auto all = getComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the named operation on every component of this object that defines it.
    bool sendMessage(std::string_view operation);

    bool isDestroyed() const { return destroyRequested_; }
    bool isPersistent() const { return persistent_; }

    std::shared_ptr<const void> lifeToken() const { return life_; }
    Ref<GameObject> ref() { return Ref<GameObject>(this); }

private:
    friend class World;
    friend class Component;

    // True unless T's hook is the one Component declares (the empty default).
    template <class T, class M>
    static constexpr bool overrides(M) {
        return !std::is_same_v<M, void (Component::*)()>;
    }

    void attach(std::unique_ptr<Component> component);
    void propagateActive(bool wasActive);
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* ch : children_) ch->collect<T>(out, includeInactive);
    }

    World* world_;
    std::uint64_t id_;
    std::string name_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    bool persistent_ = false;
    bool wantsUpdate_ = false;       // some component overrides update
    bool wantsFixedUpdate_ = false;  // some component overrides fixedUpdate
};

// Shows or hides the object behind `object` if it is still there; a scene may leave a
// reference unset, and the object may already be gone.
inline void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

}  // namespace engine
