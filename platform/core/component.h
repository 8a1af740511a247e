#pragma once
// Base of everything attached to an object: engine parts (bodies, colliders, widgets) and the
// game's behaviours. Lifecycle hooks run on the main thread, driven by the World:
//   OnCreate  once, the first time the object is active in the hierarchy (even if disabled);
//   OnEnable  each time the component becomes enabled while its object is active;
//   OnDisable each time it stops being so (disable, deactivation, destroy);
//   OnDestroy once, when a created component is destroyed (end of frame, or a scene unload).
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/block_pool.h"
#include "platform/core/weak_ref.h"

namespace ss {

class DataCheck;
class Object;
class Transform;
class World;
struct ClassInfo;

class Component {
 public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;
    // From the block pool, as objects are; a class aligned beyond the usual takes the general
    // allocator's aligned blocks.
    static void* operator new(size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { BlockPool::Free(block, size); }
    static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy of the running scene, and created.
    bool IsActiveAndEnabled() const { return live_; }
    bool IsDestroyed() const { return destroyRequested_; }

    template <class T>
    T* GetComponent() const;

    const ClassInfo* Class() const;
    const LifeToken& Life() const { return life_; }

    // Called once the scene data of this component is read and its references resolved.
    virtual void CheckData(DataCheck& /*check*/) const {}

 protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

 private:
    friend class World;
    friend class Object;
    friend struct ClassInfo;
    Object* object_ = nullptr;
    // Known from the factory that made it, or looked up by type on first use: scene loads and
    // copies ask every component for its class.
    mutable const ClassInfo* class_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not
    bool destroyRequested_ = false;
    // Its place in a cached scene's creation order (execution order, then file order), so a
    // part of the scene built later still gets its calls where it would have had them.
    uint32_t sceneOrder_ = 0;
    LifeToken life_;
};

}  // namespace ss
