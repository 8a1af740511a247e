#pragma once
// A scene object: name, tag, layer, an active flag, ordered children, a transform and a list of
// components. Objects are owned by their World; create them through it.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/block_pool.h"
#include "platform/core/component.h"
#include "platform/core/component_cast.h"
#include "platform/core/transform.h"
#include "platform/core/weak_ref.h"

namespace ss {

class World;
struct DeferredCopy;
struct DeferredPlan;

class Object {
 public:
    Object(World& world, std::string name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();
    // From the block pool: reloads free and make a scene's worth of objects at a time.
    static void* operator new(size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { BlockPool::Free(block, size); }

    World& GetWorld() const { return *world_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Runs creation/enable or disable callbacks for the subtree at once.
    void SetActive(bool active);

    Object* Parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Object* parent, bool worldPositionStays = true);
    const std::vector<Object*>& Children() const {
        Build();
        return children_;
    }
    int ChildCount() const { return static_cast<int>(Children().size()); }
    Object* Child(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A descendant by a relative path of names ("Panel/Score"), inactive ones included.
    Object* Find(const std::string& path) const;
    // Names from the scene root down, joined by '/'.
    std::string Path() const;
    bool IsChildOf(const Object& ancestor) const;

    template <class T>
    T* AddComponent();
    Component& AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Adds what GetComponentsInChildren gives to `out`, in the same order.
    template <class T>
    void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const {
        Build();
        return components_;
    }
    // Room for as many children and components as a copy is about to add.
    void Reserve(size_t children, size_t components) {
        Build();
        children_.reserve(children);
        components_.reserve(components);
    }

    bool IsDestroyed() const { return destroyRequested_; }
    // Part of the running scene (awakened); false while its scene is still being built.
    bool InScene() const { return inScene_; }
    // A prefab template held by the world for copying; it never runs callbacks.
    bool IsAsset() const { return asset_; }
    // False while a scene load has left this inactive object's components and children unbuilt
    // (any look at them builds them first).
    bool IsBuilt() const { return !deferred_; }
    const LifeToken& Life() const { return life_; }

 private:
    friend class World;
    friend class Transform;
    // A scene load may leave an inactive subtree unbuilt; whatever looks inside builds it first.
    void Build() const {
        if (deferred_) BuildDeferred();
    }
    void BuildDeferred() const;
    // The walks below see only what is built: an unbuilt subtree has nothing to find or destroy.
    void CollectSubtree(std::vector<Object*>& out, bool includeInactive);
    void RefreshHierarchyFlags();

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true only once the object is part of the running scene
    bool inScene_ = false;            // built and awakened (false while a scene is being built)
    bool asset_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;  // callbacks done; freed when the world's destroy batch ends
    bool keptAcrossLoads_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
    LifeToken life_;
    std::unique_ptr<DeferredCopy> deferred_;  // set while this object's insides are unbuilt
    const DeferredPlan* plan_ = nullptr;      // a cached scene's asset: how its copies may wait
};

template <class T>
T* Object::AddComponent() {
    return static_cast<T*>(&AddComponent(std::make_unique<T>()));
}

template <class T>
T* Object::GetComponent() const {
    Build();
    for (auto& c : components_)
        if (!c->IsDestroyed())
            if (auto* t = ComponentCast::To<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    Build();
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->IsDestroyed())
            if (auto* t = ComponentCast::To<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !asset_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Object* c : children_)
        if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    AppendComponentsInChildren(out, includeInactive);
    return out;
}

// The walk of CollectSubtree (this object, then each child's subtree), without listing the
// objects first.
template <class T>
void Object::AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !asset_) return;
    if (!includeInactive && asset_ && !activeSelf_) return;
    Build();
    for (auto& c : components_)
        if (!c->IsDestroyed())
            if (auto* t = ComponentCast::To<T>(c.get())) out.push_back(t);
    for (Object* child : children_) child->AppendComponentsInChildren(out, includeInactive);
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace ss
