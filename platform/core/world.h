#pragma once
// The World owns the running scene's objects, the engine systems and the clock, and runs the
// frame. One World exists at a time (World::Current()); everything runs on the main thread.
//
// One frame, in this order:
//   1. time advances: real frame time clamped to 1/3 s, game time = real x time scale;
//      (runs that wait for HTTP transfers let the ones in flight finish first);
//   2. physics steps while the accumulated game time allows (at most 8): pending starts,
//      OnPhysicsStep of every live behaviour, the simulation step, contact and trigger
//      callbacks, then routines waiting for a physics step;
//   3. input: key state and pointer events of this frame;
//   4. pending starts, then OnFrame of every live behaviour;
//   5. finished HTTP transfers, then routines waiting for a frame, game or real seconds, a
//      condition or an HTTP request; due delayed calls;
//   6. OnAfterFrame of every live behaviour;
//   7. draw (windowed only);
//   8. queued destroys, then a requested scene load (which starts the physics clock afresh:
//      no game time carried over from the old scene).
// Walks go over the behaviours that existed when the walk began; objects made during a walk
// get their first calls in the next walk. Destroys and scene loads are never applied mid-walk.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/invoke_scheduler.h"
#include "platform/core/object.h"
#include "platform/core/routine_scheduler.h"
#include "platform/math/quat.h"

namespace ss {

class Behaviour;
class RemapTable;
struct DeferredPlan;
class SceneCache;

class World {
 public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool Exists();

    // ---- objects ----
    // A new active object at the root (or under parent); creation callbacks run at once.
    Object& CreateObject(const std::string& name, Object* parent = nullptr);
    // Copies a tree (scene object or prefab asset): reflected fields are carried over,
    // references into the copied tree point at the copy. An inactive original gives an
    // inactive copy. Creation callbacks of the copy run at once.
    Object& Instantiate(const Object& original, Object* parent = nullptr);
    Object& Instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);
    // Deferred to the end of the frame (or after delay game seconds).
    void Destroy(Object& object, float delaySeconds = 0);
    void Destroy(Component& component);
    // A root object (and its subtree) that survives scene loads.
    void KeepAcrossLoads(Object& object);

    // By path of names from the scene root ("Canvas/Menu/Play"), inactive objects included.
    Object* Find(const std::string& path) const;
    Object* FindWithTag(const std::string& tag) const;  // active objects only
    std::vector<Object*> FindAllWithTag(const std::string& tag) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const;
    const std::vector<Object*>& Roots() const { return roots_; }
    // Objects of the scene, those of subtrees not built yet included.
    size_t ObjectCount() const { return objects_.size() - unswept_ + unbuilt_; }

    // ---- the frame ----
    void Frame(double realDeltaSeconds);
    int PhysicsStepsLastFrame() const { return lastPhysicsSteps_; }

    // ---- scenes ----
    // Scene i is <content>/scene<i>/scene.json; prefabs are <content>/prefabs/<name>.json.
    void SetContentRoot(std::string dir) { contentRoot_ = std::move(dir); }
    const std::string& ContentRoot() const { return contentRoot_; }
    std::string ScenePath(int index) const;
    // Requested during a frame: applied at its end. Outside a frame: at once, or when the
    // callbacks that asked for it (a scene's creation, say) have returned.
    void LoadScene(int index);
    // Loads scene data from a file or an in-memory document (tests); throws SceneDataError.
    void LoadSceneFile(const std::string& path, int index = -1);
    void LoadSceneJson(const std::string& jsonText, const std::string& fileName = "inline");
    int SceneIndex() const { return sceneIndex_; }
    int SceneLoads() const { return sceneLoads_; }
    // The expanded scene data loads build from; a scene expanded ahead of its load goes here.
    SceneCache& Scenes() { return *sceneCache_; }

    // ---- systems ----
    template <class T>
    T& GetSystem();
    template <class T>
    T* FindSystem() const;

    RoutineScheduler& Routines() { return routines_; }
    InvokeScheduler& Invokes() { return invokes_; }

    // ---- used by the scene loader and components ----
    Object& NewObject(const std::string& name, Object* parent);  // not yet part of the scene
    Object& NewAsset(const std::string& name, Object* parent);
    // sceneOrder: the objects are a cached scene's copy, whose components know their place in
    // creation order (some of them may be built later).
    void Awaken(const std::vector<Object*>& roots, const std::vector<std::string>& executionOrder,
                bool sceneOrder = false);
    void ComponentAdded(Component& c);
    void ComponentEnabledChanged(Component& c);
    void ActiveChanged(Object& o);
    void ParentChanged(Object& o, Object* oldParent);
    // Drops objects of a scene that failed to load (never awakened, so no callbacks).
    void DiscardUnawakened();
    Object* FindAsset(const std::string& key) const;
    // Copies whole trees as Instantiate does, references between any of them remapped, as
    // assets or as objects not yet part of the scene (no callbacks either way).
    // deferInactive: subtrees planned by PlanDeferredCopies are left unbuilt until first needed.
    std::vector<Object*> CopyTrees(const std::vector<Object*>& roots, bool asAssets,
                                   bool deferInactive = false);
    // For a cached scene's assets: each component's place in creation order, and which inactive
    // subtrees its copies may leave unbuilt (those nothing outside them points into).
    void PlanDeferredCopies(const std::vector<Object*>& assetRoots,
                            const std::vector<std::string>& executionOrder);
    // Builds an unbuilt subtree's components and children (inactive, no callbacks).
    void BuildDeferred(Object& o);
    // The components of `objects` in creation order: classes named in the execution order first,
    // in that order, the rest in file order; or by the place each carries from a cached scene.
    static std::vector<Component*> CreationOrder(const std::vector<Object*>& objects,
                                                 const std::vector<std::string>& executionOrder,
                                                 bool sceneOrder);
    // For copies: the plan of a cached scene's asset, a component put on an object without
    // callbacks, and the creation-order place carried over.
    static const DeferredPlan* PlanOf(const Object& o) { return o.plan_; }
    static Component& AttachQuietly(Object& o, std::unique_ptr<Component> c);
    static void CopySceneOrder(const Component& from, Component& to) { to.sceneOrder_ = from.sceneOrder_; }
    void RegisterAsset(const std::string& key, Object& root);

 private:
    void Activate(Object& o);
    void Deactivate(Object& o);
    void CreateAndEnable(Component& c);
    void DisableComponent(Component& c);
    void RunPendingStarts();
    void PhysicsStep();
    template <class F>
    void WalkBehaviours(uint8_t hook, F&& f);
    // Puts behaviours into the list at their place in creation order; during a walk they wait
    // for its end (they are not started yet, so the walk would not call them anyway).
    void ListBehaviours(std::vector<Behaviour*> added);
    void FlushDestroys();
    // Runs the tree's destroy callbacks, then marks it destroyed (WeakRefs to it read null) and
    // takes it out of the hierarchy. Called inside a DestroyBatch, whose end frees it.
    void DestroyTree(Object& root);
    // Drops every object destroyed since the last sweep from the lists, one pass each, and frees it.
    void SweepDestroyed();
    void DestroyComponentNow(Component& c);
    void ApplySceneLoad(int index);
    void UnloadScene();
    // Each system in turn, as listed when the walk starts (one added meanwhile waits for the next).
    template <class F>
    void ForEachSystem(F&& f) {
        const size_t n = systems_.size();
        for (size_t i = 0; i < n; ++i) f(systems_[i].second.get());
    }

    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<std::unique_ptr<Object>> assets_;
    std::unordered_map<std::string, Object*> assetIndex_;
    std::vector<Object*> roots_;
    std::vector<Behaviour*> behaviours_;  // in creation order; null once destroyed
    std::vector<Behaviour*> pendingStart_;
    std::vector<Behaviour*> unlisted_;  // built during a walk, listed at its end
    int walkDepth_ = 0;
    uint64_t awakenSerial_ = 0;  // one per Awaken or added component: the high half of seq_
    size_t unbuilt_ = 0;         // objects in subtrees not built yet
    uint64_t builds_ = 0;        // subtrees built so far
    std::vector<std::unique_ptr<DeferredPlan>> plans_;
    struct PendingDestroy {
        WeakRef<Object> object;
        double due;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<WeakRef<Component>> pendingComponentDestroy_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    std::string contentRoot_;
    std::unique_ptr<SceneCache> sceneCache_;  // reloads build from the expanded scene data
    std::unique_ptr<RemapTable> copyMap_;     // CopyTrees' table, kept for the next scene copy
    std::string sceneText_;                   // the last scene file read, its buffer kept for the next
    int sceneIndex_ = -1;
    int sceneLoads_ = 0;
    int requestedScene_ = -1;
    double accumulator_ = 0;
    bool inFrame_ = false;
    bool compactBehaviours_ = false;
    int lastPhysicsSteps_ = 0;
    // Callbacks running outside a frame (scene loads, SetActive from a test): destroys they
    // request wait until the outermost one returns, so nothing is freed under a walk.
    int callbackDepth_ = 0;
    struct CallbackScope {
        explicit CallbackScope(World& w) : world(w) { ++world.callbackDepth_; }
        ~CallbackScope();
        World& world;
    };
    // Destroys inside a batch (a scene unload, the end-of-frame destroys) are freed together when
    // it ends: a pass over every list per destroyed root made unloading a big scene quadratic.
    int destroyBatchDepth_ = 0;
    size_t unswept_ = 0;  // destroyed objects still waiting in objects_
    struct DestroyBatch {
        explicit DestroyBatch(World& w) : world(w) { ++world.destroyBatchDepth_; }
        ~DestroyBatch() {
            if (--world.destroyBatchDepth_ == 0) world.SweepDestroyed();
        }
        World& world;
    };
};

template <class T>
T& World::GetSystem() {
    if (T* s = FindSystem<T>()) return *s;
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    systems_.emplace_back(std::type_index(typeid(T)), std::move(owned));
    return *raw;
}

template <class T>
T* World::FindSystem() const {
    // The same type's info is one object in practice; comparing names costs a strcmp a miss.
    for (auto& [type, sys] : systems_)
        if (type.name() == typeid(T).name()) return static_cast<T*>(sys.get());
    for (auto& [type, sys] : systems_)
        if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    return nullptr;
}

template <class T>
T* World::FindComponent(bool includeInactive) const {
    for (Object* r : roots_)
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (Object* r : roots_) r->AppendComponentsInChildren(out, includeInactive);
    return out;
}

// The game's way to reload or switch scenes.
class SceneManager {
 public:
    static void LoadScene(int index) { World::Current().LoadScene(index); }
    static int ActiveSceneIndex() { return World::Current().SceneIndex(); }
};

}  // namespace ss
