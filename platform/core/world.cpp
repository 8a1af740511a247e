/*
 * Runs the life of a scene: owns its objects, makes and copies them, drives the frame callbacks,
 * destroys them and loads the next scene. New objects stay outside the scene until Awaken marks
 * them, numbers their behaviours and runs their callbacks. Frame then walks that behaviour list
 * for physics steps, frame and after-frame work. Destroys and scene loads asked for during a frame
 * or callback are queued and done when it ends, not under a running loop. Inactive parts of a
 * copied scene may stay unbuilt until needed, yet keep their place in the callback order.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cassert>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/behaviour.h"
#include "platform/core/component_cast.h"
#include "platform/core/deferred_copy.h"
#include "platform/core/deferred_plan.h"
#include "platform/core/file_text.h"
#include "platform/core/registry.h"
#include "platform/core/scene_cache.h"
#include "platform/core/scene_data_error.h"
#include "platform/core/scene_loader.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"

namespace ss {
namespace {
// Set by the constructor and cleared last by the destructor, so teardown callbacks can still call
// World::Current().
World* g_current = nullptr;

// Where a component's class comes in the scene's execution order: listed classes first, in the
// list's order, then all others alike (file order decides among them).
size_t ExecutionRank(const ClassInfo* info, const std::vector<std::string>& executionOrder) {
    // With the list {"A", "B"}, class B ranks 1 and an unlisted class ranks 2, the list's size. A
    // component without class info gets that last rank too.
    size_t rank = 0;
    while (info && rank < executionOrder.size() && info->name != executionOrder[rank]) ++rank;
    return info ? rank : executionOrder.size();
}
}  // namespace

World::World()
    : contentRoot_(std::string(SS_SOURCE_DIR) + "/content"),
      sceneCache_(std::make_unique<SceneCache>()),
      copyMap_(std::make_unique<RemapTable>()) {
    assert(!g_current && "only one World at a time");
    g_current = this;
    Time::S() = Time::State{};
    Input::Reset();
}

// Systems hear of the unload while the objects still exist, then the trees run their destroy
// callbacks, and after that the storage goes. Systems are popped from the back, so the last one
// added goes first.
World::~World() {
    ForEachSystem([&](EngineSystem* s) { s->SceneUnloading(); });
    {
        DestroyBatch batch(*this);
        // A copy, because DestroyTree takes the root out of roots_ while this loop runs.
        std::vector<Object*> roots = roots_;
        for (Object* r : roots) DestroyTree(*r);
    }
    objects_.clear();
    assets_.clear();
    routines_.Clear();
    invokes_.Clear();
    while (!systems_.empty()) systems_.pop_back();
    g_current = nullptr;
}

World& World::Current() {
    assert(g_current && "no World exists");
    return *g_current;
}
bool World::Exists() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

Object& World::NewObject(const std::string& name, Object* parent) {
    // objects_ owns scene objects in one flat list; parent_, children_ and roots_ are plain
    // pointers into it. The unique_ptr keeps an object's address fixed when the list grows. The
    // object is not in the scene yet: Awaken sets inScene_.
    objects_.push_back(std::make_unique<Object>(*this, name));
    Object& o = *objects_.back();
    o.parent_ = parent;
    if (parent) {
        parent->Build();  // after the children it already has
        parent->children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    return o;
}

// Assets live in their own store and an asset root is not put in roots_, so Find and the tag
// searches do not start from it. The asset_ flag makes ParentChanged leave roots_ alone and
// DestroyTree leave the object out of the sweep count.
Object& World::NewAsset(const std::string& name, Object* parent) {
    assets_.push_back(std::make_unique<Object>(*this, name));
    Object& o = *assets_.back();
    o.asset_ = true;
    o.parent_ = parent;
    if (parent) parent->children_.push_back(&o);
    return o;
}

Object& World::CreateObject(const std::string& name, Object* parent) {
    Object& o = NewObject(name, parent);
    // There are no components to call yet. This puts the object in the scene, so that
    // ComponentAdded handles a component attached later at once.
    Awaken({&o}, {});
    return o;
}

namespace {
// A copied component: original, copy and class (looked up once).
struct CopiedComponent {
    const Component* from;
    Component* to;
    const ClassInfo* info;
};

// Copies from's components onto `to` (not yet part of the scene, or just built: no callbacks).
void CopyComponents(const Object& from, Object& to, RemapTable& map, std::vector<CopiedComponent>& comps,
                    bool direct) {
    for (auto& c : from.Components()) {
        const ClassInfo* info = c->Class();
        // Without a factory the component is left out of the copy and the rest of the object is
        // still copied.
        if (!info || !info->create) {
            Log::Error("cannot copy a component of an unregistered class on ", from.Path());
            continue;
        }
        Component* copy = nullptr;
        // BuildDeferred fills an object that is already in the scene. There ComponentAdded would
        // give the component a fresh number at the end of the order, before its fields are copied,
        // so that path attaches quietly and does the numbering itself.
        if (direct)
            copy = &World::AttachQuietly(to, info->Create());
        else
            copy = &to.AddComponent(info->Create());
        copy->SetEnabled(c->Enabled());
        // The copy keeps the number given by PlanDeferredCopies, which Awaken and BuildDeferred
        // use to order its callbacks.
        World::CopySceneOrder(*c, *copy);
        map.Add(c.get(), copy);
        comps.push_back({c.get(), copy, info});
    }
}

// deferred: where a subtree left unbuilt is listed with its original (null: build everything).
using DeferredList = std::vector<std::pair<Object*, const Object*>>;
// Copies structure, not field values: objects, transforms and blank components, with an entry in
// map for each pair. CopyFields has to follow once the trees are complete, because a component may
// refer to one that is copied later.
void CopyTree(World& world, const Object& from, Object* parent, bool asAsset, RemapTable& map,
              std::vector<CopiedComponent>& comps, Object*& out, DeferredList* deferred) {
    Object& to = asAsset ? world.NewAsset(from.Name(), parent) : world.NewObject(from.Name(), parent);
    out = &to;
    to.SetTag(from.Tag());
    to.SetLayer(from.Layer());
    if (!from.ActiveSelf()) to.SetActive(false);  // not yet in the scene: only the flag changes
    const Transform& ft = from.GetTransform();
    Transform& tt = to.GetTransform();
    tt.SetLocalPosition(ft.LocalPosition());
    tt.SetLocalRotation(ft.LocalRotation());
    tt.SetLocalScale(ft.LocalScale());
    map.Add(&from, &to);
    // The root of a planned subtree is made and mapped, so references to that object resolve at
    // once. Its components and children wait for BuildDeferred.
    if (deferred && World::PlanOf(from)) {
        deferred->emplace_back(&to, &from);
        return;
    }
    to.Reserve(from.Children().size(), from.Components().size());
    CopyComponents(from, to, map, comps, false);
    for (Object* child : from.Children()) {
        if (child->IsDestroyed()) continue;
        Object* ignored = nullptr;
        CopyTree(world, *child, &to, asAsset, map, comps, ignored, deferred);
    }
}

// deferInactive: a subtree a copy leaves unbuilt counts as its root alone.
void CountTree(const Object& o, size_t& objects, size_t& components, bool deferInactive) {
    ++objects;
    // Matches the early return in CopyTree: the root counts as one object and its components as
    // none, as they are not made now.
    if (deferInactive && World::PlanOf(o)) return;
    components += o.Components().size();
    for (const Object* child : o.Children())
        if (!child->IsDestroyed()) CountTree(*child, objects, components, deferInactive);
}

// Field values of every copied component, then references into the copied trees pointed at the
// copies (only the fields that can hold one).
void CopyFields(const std::vector<CopiedComponent>& comps, const RemapTable& map) {
    for (const CopiedComponent& c : comps) {
        // The accessors take a plain pointer, hence the cast; the original serves only as the
        // source of the copy.
        void* from = const_cast<Component*>(c.from);
        for (const FieldInfo* f : c.info->AllFields()) f->type->Copy(f->access(from), f->access(c.to));
    }
    // After the plain copy a reference still leads to the original tree. Remap exchanges it
    // through map, which must already hold the whole copy.
    for (const CopiedComponent& c : comps)
        for (const FieldInfo* f : c.info->ReferenceFields()) f->type->Remap(f->access(c.to), map);
}
}  // namespace

// Copies one tree and awakens it at once, with no part left unbuilt since no deferred list is
// passed. Fields are filled before Awaken, so OnCreate already sees the copied values.
Object& World::Instantiate(const Object& original, Object* parent) {
    RemapTable map;
    std::vector<CopiedComponent> comps;
    Object* root = nullptr;
    CopyTree(*this, original, parent, false, map, comps, root, nullptr);
    // CopyTree took over the local pose, which means something else without the original's parent.
    // For an original at local x 1 under an unrotated, unscaled parent at x 5, the root copy would
    // stand at 1; this puts it at 6.
    if (!parent) {
        root->GetTransform().SetPosition(original.GetTransform().Position());
        root->GetTransform().SetRotation(original.GetTransform().Rotation());
    }
    CopyFields(comps, map);
    Awaken({root}, {});
    return *root;
}

// Copies several trees through one table, so references between them also lead to the copies. The
// result is not awakened here; that is left to the caller.
std::vector<Object*> World::CopyTrees(const std::vector<Object*>& roots, bool asAssets, bool deferInactive) {
    // Sized for the whole copy at once: a scene's worth of growing tables was a good part of it.
    size_t objects = 0, components = 0;
    const bool defer = deferInactive && !asAssets;
    for (const Object* original : roots) CountTree(*original, objects, components, defer);
    // The table is kept from one scene copy to the next: a scene's worth of slots is a large
    // block, and asking the allocator for one right after an unload made it tidy up every block
    // the unload had freed.
    RemapTable& map = *copyMap_;
    map.Clear();
    map.Reserve(objects + components);
    std::vector<CopiedComponent> comps;
    comps.reserve(components);
    (asAssets ? assets_ : objects_).reserve((asAssets ? assets_ : objects_).size() + objects);
    std::vector<Object*> copies;
    copies.reserve(roots.size());
    DeferredList deferred;
    for (const Object* original : roots) {
        Object* root = nullptr;
        CopyTree(*this, *original, nullptr, asAssets, map, comps, root, defer ? &deferred : nullptr);
        copies.push_back(root);
    }
    // Must come after the loop above, when the table knows the objects of all the trees.
    CopyFields(comps, map);
    // An unbuilt subtree keeps its original and where its outward references lead in this copy.
    for (auto [o, source] : deferred) {
        // Outward targets are looked up now, while the table still holds this copy; the next copy
        // clears it. They are kept as WeakRefs because a target may be destroyed before the
        // subtree is built.
        auto d = std::make_unique<DeferredCopy>();
        d->source = source;
        d->plan = source->plan_;
        for (const Object* target : d->plan->outwardObjects)
            d->objects.emplace_back(target, WeakRef<Object>(map.Map(const_cast<Object*>(target))));
        for (const Component* target : d->plan->outwardComponents)
            d->components.emplace_back(target, WeakRef<Component>(map.Map(const_cast<Component*>(target))));
        // The root already exists and is not counted as missing: a planned subtree of 5 objects
        // adds 4. BuildDeferred, DestroyTree and DiscardUnawakened take the same amount off again.
        unbuilt_ += d->plan->objects - 1;
        o->deferred_ = std::move(d);
    }
    return copies;
}

// Takes ownership and links the component to its object without going through ComponentAdded, so
// no callback runs and no behaviour is listed. The caller must see to both.
Component& World::AttachQuietly(Object& o, std::unique_ptr<Component> c) {
    c->object_ = &o;
    o.components_.push_back(std::move(c));
    return *o.components_.back();
}

// Prepares asset trees for CopyTrees: numbers their components in creation order and marks the
// inactive subtrees a copy may leave unbuilt. A subtree qualifies if no outside reference reaches
// into it, as such a reference would have no copy to lead to.
void World::PlanDeferredCopies(const std::vector<Object*>& assetRoots,
                               const std::vector<std::string>& executionOrder) {
    // The trees in file order, each node with its parent and the end of its subtree.
    std::vector<Object*> nodes;
    for (Object* r : assetRoots) r->CollectSubtree(nodes, true);
    std::vector<size_t> parent(nodes.size(), SIZE_MAX), end(nodes.size());
    std::unordered_map<const void*, size_t> where;  // object or component -> its node
    where.reserve(nodes.size() * 3);
    for (size_t i = 0; i < nodes.size(); ++i) {
        where[nodes[i]] = i;
        for (auto& c : nodes[i]->components_) where[c.get()] = i;
    }
    // Runs backwards so that a child's end is known before its parent's. For A with children B and
    // D, and C under B, the nodes are A0 B1 C2 D3 and the ends are 4, 3, 3, 4; the subtree of i is
    // the range from i up to end[i].
    for (size_t i = nodes.size(); i-- > 0;) {
        end[i] = i + 1;
        for (Object* child : nodes[i]->children_) {
            const size_t k = where[child];
            parent[k] = i;
            end[i] = std::max(end[i], end[k]);
        }
    }

    // Creation order as Awaken makes it, kept by every copy.
    const std::vector<Component*> order = CreationOrder(nodes, executionOrder, false);
    // Saved on the original and carried over by CopySceneOrder, so a later Awaken can sort by this
    // number without the class list.
    for (size_t k = 0; k < order.size(); ++k) order[k]->sceneOrder_ = static_cast<uint32_t>(k);

    // Every reference between the trees, found through the walk a copy takes to remap them.
    struct Edge {
        size_t from, to;
        const void* target;
        bool toObject;
    };
    std::vector<Edge> edges;
    RemapTable none;
    std::vector<const void*> seen;
    // The table maps nothing; it is there to note the addresses Remap asks for. An address missing
    // from where lies outside these trees and gives no edge.
    none.RecordLookups(&seen);
    for (size_t i = 0; i < nodes.size(); ++i)
        for (auto& c : nodes[i]->components_) {
            const ClassInfo* info = c->Class();
            if (!info) continue;
            seen.clear();
            for (const FieldInfo* f : info->ReferenceFields()) f->type->Remap(f->access(c.get()), none);
            for (const void* target : seen)
                if (auto it = where.find(target); it != where.end())
                    edges.push_back({i, it->second, target, target == nodes[it->second]});
        }
    none.RecordLookups(nullptr);

    // An inactive subtree may wait when nothing outside it points into it (at its root object
    // itself is fine: that one is always built).
    std::vector<char> open(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) open[i] = !nodes[i]->activeSelf_;
    // Climbs from the target towards its root and closes each subtree the reference enters from
    // outside. In A0 B1 C2 D3, a reference from D to a component on C closes C and B, then stops
    // at A, whose range holds D. If it leads to object C itself, C stays open but B still closes.
    for (const Edge& e : edges)
        for (size_t a = e.to; a != SIZE_MAX; a = parent[a]) {
            // The ancestors further up contain the source as well, so the climb can end here.
            if (e.from >= a && e.from < end[a]) break;
            if (!(a == e.to && e.toObject)) open[a] = 0;
        }
    // The outermost such subtrees; what lies inside one is built with it.
    for (size_t i = 0; i < nodes.size();) {
        // A lone object without components has nothing to put off. Stepping by one goes on into
        // the children, so a subtree that cannot wait may still contain one that can.
        if (!open[i] || (end[i] - i < 2 && nodes[i]->components_.empty())) {
            ++i;
            continue;
        }
        auto plan = std::make_unique<DeferredPlan>();
        plan->objects = end[i] - i;
        for (const Edge& e : edges) {
            // Keeps references that start inside the subtree and end outside it. BuildDeferred
            // needs the copies of their targets, and the searches below list each target once.
            if (e.from < i || e.from >= end[i] || (e.to >= i && e.to < end[i])) continue;
            if (e.toObject) {
                auto* o = static_cast<const Object*>(e.target);
                if (std::find(plan->outwardObjects.begin(), plan->outwardObjects.end(), o) ==
                    plan->outwardObjects.end())
                    plan->outwardObjects.push_back(o);
            } else {
                auto* c = static_cast<const Component*>(e.target);
                if (std::find(plan->outwardComponents.begin(), plan->outwardComponents.end(), c) ==
                    plan->outwardComponents.end())
                    plan->outwardComponents.push_back(c);
            }
        }
        // plans_ owns the plan; the object only points at it, and World::PlanOf lets CopyTree find
        // it.
        nodes[i]->plan_ = plan.get();
        plans_.push_back(std::move(plan));
        // Skips the whole range, so no second plan is made within this one.
        i = end[i];
    }
}

// Fills in a subtree that CopyTrees left as a bare root, using the original and the outward
// targets noted then. The root may already have been in the scene for long. It does nothing for an
// object that is built or destroyed.
void World::BuildDeferred(Object& o) {
    if (!o.deferred_ || o.destroyed_) return;
    // Taken off the object first, so a nested request to build the same object, as when NewObject
    // adds a child to it, finds nothing left to do.
    const std::unique_ptr<DeferredCopy> d = std::move(o.deferred_);
    unbuilt_ -= d->plan->objects - 1;
    // DestroyTree compares this counter to notice that a callback has built something.
    ++builds_;
    RemapTable map;
    map.Reserve(d->plan->objects * 3 + d->objects.size() + d->components.size());
    map.Add(d->source, &o);
    // A target destroyed in the meantime is entered as null rather than as a dangling pointer.
    for (auto& [target, copy] : d->objects) map.Add(target, copy.Get());
    for (auto& [target, copy] : d->components) map.Add(target, copy.Get());
    std::vector<CopiedComponent> comps;
    const Object& from = *d->source;
    o.Reserve(from.children_.size(), from.components_.size());
    CopyComponents(from, o, map, comps, true);
    for (Object* child : from.children_) {
        if (child->IsDestroyed()) continue;
        Object* ignored = nullptr;
        // No deferred list is passed, so inactive subtrees further down are built now too.
        CopyTree(*this, *child, &o, false, map, comps, ignored, nullptr);
    }
    CopyFields(comps, map);
    // Part of the scene now, inactive as the subtree's root is: callbacks wait for activation.
    std::vector<Object*> all;
    o.CollectSubtree(all, true);
    for (Object* x : all) x->inScene_ = true;
    std::vector<Behaviour*> added;
    for (const CopiedComponent& c : comps)
        if (auto* b = ComponentCast::To<Behaviour>(c.to)) {
            // The number the behaviour would have had in Awaken: the scene's serial in the high 32
            // bits, its scene order in the low ones. Serial 2 and order 7 give 2 * 4294967296 + 7
            // = 8589934599, ahead of anything awakened with serial 3.
            b->seq_ = (d->serial << 32) | b->sceneOrder_;
            added.push_back(b);
        }
    ListBehaviours(std::move(added));
}

// Puts behaviours into behaviours_ by seq_. The list is already in that order, since Awaken and
// ComponentAdded append with ever higher serials.
void World::ListBehaviours(std::vector<Behaviour*> added) {
    if (added.empty()) return;
    // An insertion would shift the indices a running walk counts with. The newcomers wait in
    // unlisted_ until the outermost walk ends.
    if (walkDepth_ > 0) {
        unlisted_.insert(unlisted_.end(), added.begin(), added.end());
        return;
    }
    auto bySeq = [](const Behaviour* a, const Behaviour* b) { return a->seq_ < b->seq_; };
    std::sort(added.begin(), added.end(), bySeq);
    std::vector<Behaviour*> merged;
    merged.reserve(behaviours_.size() + added.size());
    size_t j = 0;
    // A merge in which null entries, left by destroyed behaviours, keep their place. From 1, 4,
    // null, 9 and the new 3, 10 comes 1, 3, 4, null, 9, 10.
    for (Behaviour* b : behaviours_) {
        while (j < added.size() && b && added[j]->seq_ < b->seq_) merged.push_back(added[j++]);
        merged.push_back(b);
    }
    while (j < added.size()) merged.push_back(added[j++]);
    behaviours_.swap(merged);
}

Object& World::Instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
    Object& o = Instantiate(original, parent);
    o.GetTransform().SetPositionAndRotation(position, rotation);
    return o;
}

// Queues the object and destroys it at once if no frame or callback is running and there is no
// delay. The delay counts in game time, which follows the time scale: 2.5 seconds asked at 10 fall
// due at 12.5. A delayed object is not marked as requested while it waits.
void World::Destroy(Object& object, float delaySeconds) {
    if (delaySeconds <= 0) object.destroyRequested_ = true;
    pendingDestroy_.push_back({WeakRef<Object>(&object), Time::GameTime() + std::max(0.0f, delaySeconds)});
    if (!inFrame_ && callbackDepth_ == 0 && delaySeconds <= 0) FlushDestroys();
}

void World::Destroy(Component& component) {
    component.destroyRequested_ = true;
    pendingComponentDestroy_.push_back(WeakRef<Component>(&component));
    if (!inFrame_ && callbackDepth_ == 0) FlushDestroys();
}

World::CallbackScope::~CallbackScope() {
    // Leaving the outermost callback outside a frame settles what was queued. Inside a frame that
    // is left to the end of Frame. Destroys come before the scene load.
    if (--world.callbackDepth_ != 0 || world.inFrame_) return;
    world.FlushDestroys();
    if (world.requestedScene_ >= 0) world.ApplySceneLoad(world.requestedScene_);
}

void World::KeepAcrossLoads(Object& object) {
    // UnloadScene looks at the flag on roots alone; a child would go with its root whatever its
    // own flag said.
    if (object.parent_) {
        Log::Warn("only root objects can be kept across scene loads: ", object.Path());
        return;
    }
    object.keptAcrossLoads_ = true;
}

Object* World::Find(const std::string& rawPath) const {
    std::string path = rawPath;
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    // Roots may share a name: if the first lacks the rest of the path, the search goes on with the
    // next. For "/a/b" first is "a" and the rest is "b".
    for (Object* r : roots_) {
        if (r->Name() != first || r->IsDestroyed()) continue;
        if (slash == std::string::npos) return r;
        if (Object* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Object* World::FindWithTag(const std::string& tag) const {
    for (Object* r : roots_) {
        std::vector<Object*> all;
        r->CollectSubtree(all, false);
        for (Object* o : all)
            if (o->CompareTag(tag) && !o->IsDestroyed()) return o;
    }
    return nullptr;
}

std::vector<Object*> World::FindAllWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    for (Object* r : roots_) {
        std::vector<Object*> all;
        r->CollectSubtree(all, false);
        for (Object* o : all)
            if (o->CompareTag(tag) && !o->IsDestroyed()) out.push_back(o);
    }
    return out;
}

// Null for an unknown key. The index does not own the asset, and registering a key again replaces
// the earlier entry.
Object* World::FindAsset(const std::string& key) const {
    auto it = assetIndex_.find(key);
    return it == assetIndex_.end() ? nullptr : it->second;
}

void World::RegisterAsset(const std::string& key, Object& root) { assetIndex_[key] = &root; }

// ---------------------------------------------------------------- lifecycle

std::vector<Component*> World::CreationOrder(const std::vector<Object*>& objects,
                                             const std::vector<std::string>& executionOrder,
                                             bool sceneOrder) {
    // Each component's rank is found once, not at every comparison of the sort.
    size_t components = 0;
    for (const Object* o : objects) components += o->components_.size();
    std::vector<std::pair<size_t, Component*>> ranked;
    ranked.reserve(components);
    for (const Object* o : objects)
        for (auto& c : o->components_)
            ranked.emplace_back(sceneOrder ? c->sceneOrder_ : ExecutionRank(c->Class(), executionOrder),
                                c.get());
    // The sort must be stable: equal ranks keep the order in which objects and components were
    // collected. With only B listed, A1 B1 A2 have ranks 1, 0, 1 and become B1 A1 A2.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Component*> order;
    order.reserve(ranked.size());
    for (const auto& entry : ranked) order.push_back(entry.second);
    return order;
}

// Brings finished trees into the scene. Flags and behaviour numbers are set for the whole group
// before the first callback, so a callback that looks at another object of the group finds it in
// place. With sceneOrder the saved numbers decide, otherwise the class list.
void World::Awaken(const std::vector<Object*>& roots, const std::vector<std::string>& executionOrder,
                   bool sceneOrder) {
    // While this is open, Destroy only queues, so the component pointers gathered below outlast
    // the callbacks.
    CallbackScope scope(*this);
    std::vector<Object*> all;
    for (Object* r : roots) r->CollectSubtree(all, true);
    for (Object* o : all) o->inScene_ = true;
    for (Object* r : roots) r->RefreshHierarchyFlags();

    const std::vector<Component*> order = CreationOrder(all, executionOrder, sceneOrder);
    const uint64_t serial = ++awakenSerial_;
    // An unbuilt subtree remembers this serial, so that its behaviours sort in among those of the
    // same scene when it is built.
    for (Object* o : all)
        if (o->deferred_) o->deferred_->serial = serial;
    for (size_t k = 0; k < order.size(); ++k)
        if (auto* b = ComponentCast::To<Behaviour>(order[k])) {
            b->seq_ = (serial << 32) | (sceneOrder ? b->sceneOrder_ : k);
            behaviours_.push_back(b);
        }
    // Checked per component, because an earlier callback may have deactivated the object or asked
    // for the component's destruction.
    for (Component* c : order)
        if (c->object_->activeInHierarchy_ && !c->destroyRequested_) CreateAndEnable(*c);
}

void World::CreateAndEnable(Component& c) {
    // The flag is set before the call, so a nested activation cannot run OnCreate twice. A
    // disabled component on an active object gets OnCreate too, but not OnEnable.
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
    }
    // Tested after OnCreate, which may itself have disabled the component, deactivated the object
    // or requested destruction.
    if (c.enabled_ && !c.live_ && c.object_->activeInHierarchy_ && !c.destroyRequested_) {
        c.live_ = true;
        // A behaviour enabled again before its start may be queued twice; RunPendingStarts skips
        // it once started_ is set.
        if (auto* b = ComponentCast::To<Behaviour>(&c); b && !b->started_) pendingStart_.push_back(b);
        c.OnEnable();
    }
}

void World::DisableComponent(Component& c) {
    // Pairs OnDisable with an earlier OnEnable. Clearing live_ first keeps a nested call from
    // running it again.
    if (!c.live_) return;
    c.live_ = false;
    c.OnDisable();
}

void World::ComponentAdded(Component& c) {
    Object& o = *c.object_;
    if (!o.inScene_) return;  // scene building or asset: Awaken takes care of it
    CallbackScope scope(*this);
    if (auto* b = ComponentCast::To<Behaviour>(&c)) {
        // A serial of its own puts the behaviour after those listed so far, so appending keeps the
        // list in order.
        b->seq_ = ++awakenSerial_ << 32;
        behaviours_.push_back(b);
    }
    if (o.activeInHierarchy_) CreateAndEnable(c);
}

void World::ComponentEnabledChanged(Component& c) {
    // On an inactive object the changed flag is enough: CreateAndEnable reads it when the object
    // is activated.
    if (!c.object_->inScene_ || !c.object_->activeInHierarchy_) return;
    CallbackScope scope(*this);
    if (c.enabled_)
        CreateAndEnable(c);
    else
        DisableComponent(c);
}

void World::ActiveChanged(Object& o) {
    if (!o.inScene_) return;
    bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
    bool now = o.activeSelf_ && parentActive;
    // Under an inactive parent the object's own flag changes nothing yet; Activate reads it when
    // the parent comes on.
    if (now == o.activeInHierarchy_) return;
    CallbackScope scope(*this);
    if (now)
        Activate(o);
    else
        Deactivate(o);
}

void World::ParentChanged(Object& o, Object* oldParent) {
    if (!o.asset_) {
        // A root moved to the top level again is removed and appended, so it becomes the last
        // root. The new parent may differ in activity, hence the check at the end.
        if (!oldParent) std::erase(roots_, &o);
        if (!o.parent_) roots_.push_back(&o);
    }
    ActiveChanged(o);
}

void World::Activate(Object& o) {
    // Must come before the flag is set: while the object still counts as inactive, enabling the
    // copied components triggers no callbacks. The loop below then creates them together with the
    // rest.
    BuildDeferred(o);
    o.activeInHierarchy_ = true;
    // Callbacks may add components or children, or deactivate this very object.
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
        Component& c = *o.components_[i];
        if (!c.destroyRequested_) CreateAndEnable(c);
    }
    // Callbacks may change children_, so a copy is walked, and a child moved elsewhere in the
    // meantime is passed over.
    std::vector<Object*> children = o.children_;
    for (Object* child : children)
        if (o.activeInHierarchy_ && child->parent_ == &o && child->activeSelf_ && !child->activeInHierarchy_)
            Activate(*child);
}

void World::Deactivate(Object& o) {
    o.activeInHierarchy_ = false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        DisableComponent(c);
        // Routines end when the object goes inactive. ComponentEnabledChanged does not stop them
        // when just the component is switched off.
        if (auto* b = ComponentCast::To<Behaviour>(&c)) routines_.StopOwnedBy(*b);
    }
    std::vector<Object*> children = o.children_;
    for (Object* child : children)
        if (child->parent_ == &o && child->activeInHierarchy_) Deactivate(*child);
}

void World::RunPendingStarts() {
    // OnStart may enable further behaviours, which land in the emptied pendingStart_ and get their
    // turn in the next round. One that is not live now is dropped here and queued again by
    // CreateAndEnable when it is next enabled.
    while (!pendingStart_.empty()) {
        std::vector<Behaviour*> list;
        list.swap(pendingStart_);
        for (Behaviour* b : list) {
            if (b->live_ && !b->started_) {
                b->started_ = true;
                b->OnStart();
            }
        }
    }
}

// ---------------------------------------------------------------- the frame

template <class F>
void World::WalkBehaviours(uint8_t hook, F&& f) {
    // The count is fixed up front, so a behaviour appended during the walk waits for the next one.
    // Access goes by index because appending may move the list. Null entries belong to destroyed
    // behaviours, and a set bit in idleHooks_ skips that hook.
    const size_t n = behaviours_.size();
    ++walkDepth_;
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->live_ && b->started_ && !(b->idleHooks_ & hook)) f(*b);
    }
    if (--walkDepth_ == 0 && !unlisted_.empty()) {
        std::vector<Behaviour*> later;
        later.swap(unlisted_);
        ListBehaviours(std::move(later));
    }
}

void World::PhysicsStep() {
    Time::State& t = Time::S();
    // Behaviours enabled since the last step get OnStart before their first OnPhysicsStep.
    RunPendingStarts();
    t.inPhysicsStep = true;
    t.fixedTime += t.fixedDeltaTime;
    WalkBehaviours(Behaviour::kIdleStep, [](Behaviour& b) { b.OnPhysicsStep(); });
    ForEachSystem([&](EngineSystem* s) { s->PhysicsStep(t.fixedDeltaTime); });
    ++t.stepCount;
    ForEachSystem([&](EngineSystem* s) { s->AfterPhysicsStep(); });
    routines_.ResumePhysicsWaits();
    t.inPhysicsStep = false;
}

void World::Frame(double realDeltaSeconds) {
    Time::State& t = Time::S();
    inFrame_ = true;
    ForEachSystem([&](EngineSystem* s) { s->FrameBegin(); });

    // 1. time
    double real = std::max(0.0, realDeltaSeconds);
    // A long frame moves game time by at most the maximum, while realTime below takes the full
    // amount.
    double dt = std::min(real, static_cast<double>(Time::kMaximumDeltaTime));
    ++t.frameCount;
    t.realTime += real;
    t.unscaledDeltaTime = static_cast<float>(dt);
    t.deltaTime = static_cast<float>(dt * t.timeScale);
    t.gameTime += t.deltaTime;
    accumulator_ += t.deltaTime;

    // 2. physics
    int steps = 0;
    const double fixed = t.fixedDeltaTime;
    // With a step of 0.02 and 0.05 saved up, two steps run and 0.01 remains. The small tolerance
    // lets a sum that rounding left just short of a step still count as one.
    while (accumulator_ + 1e-9 >= fixed && steps < Time::kMaxPhysicsStepsPerFrame) {
        PhysicsStep();
        accumulator_ -= fixed;
        ++steps;
    }
    // Without this the backlog of a slow frame would carry over and burden the following ones.
    // Staying just under a full step keeps the draw fraction below 1.
    if (accumulator_ >= fixed) accumulator_ = fixed * 0.999;  // a long frame drops what it cannot step
    lastPhysicsSteps_ = steps;

    // 3. input
    Input::BeginFrame();
    ForEachSystem([&](EngineSystem* s) { s->Input(); });

    // 4. frame
    RunPendingStarts();
    WalkBehaviours(Behaviour::kIdleFrame, [](Behaviour& b) { b.OnFrame(); });

    // 5. routines and delayed calls
    ForEachSystem([&](EngineSystem* s) { s->BeforeRoutines(); });
    routines_.ResumeFrameWaits();
    invokes_.RunDue(t.gameTime);

    // 6. after frame
    WalkBehaviours(Behaviour::kIdleAfterFrame, [](Behaviour& b) { b.OnAfterFrame(); });

    // 7. draw
    float alpha = fixed > 0 ? static_cast<float>(std::clamp(accumulator_ / fixed, 0.0, 1.0)) : 0.0f;
    // alpha is the part of the next step already passed: 0.01 left of a 0.02 step gives 0.5. The
    // clamp also covers a remainder slightly below zero, which the tolerance above can leave.
    ForEachSystem([&](EngineSystem* s) { s->Draw(alpha); });

    // 8. structural changes
    FlushDestroys();
    inFrame_ = false;
    // A load asked for during the frame waits until here, when the walks and systems are done with
    // the old objects.
    if (requestedScene_ >= 0) ApplySceneLoad(requestedScene_);
}

// ---------------------------------------------------------------- destroying

void World::FlushDestroys() {
    DestroyBatch batch(*this);
    // Destroy callbacks may request more destroys, so passes repeat until one finds nothing to do.
    for (bool any = true; any;) {
        any = false;
        std::vector<WeakRef<Component>> comps;
        comps.swap(pendingComponentDestroy_);
        for (auto& ref : comps)
            if (Component* c = ref.Get()) {
                DestroyComponentNow(*c);
                any = true;
            }
        const double now = Time::GameTime();
        std::vector<WeakRef<Object>> due;
        // Due entries are moved to a list of their own first, because the callbacks of DestroyTree
        // may add to pendingDestroy_. Entries whose object is already gone are dropped.
        std::erase_if(pendingDestroy_, [&](const PendingDestroy& p) {
            if (!p.object) return true;
            if (p.due > now) return false;
            due.push_back(p.object);
            return true;
        });
        for (auto& ref : due) {
            // Null when an ancestor destroyed earlier in this pass took it along.
            if (Object* o = ref.Get()) {
                DestroyTree(*o);
                any = true;
            }
        }
    }
    // Skipped inside an outer batch, whose code may still hold pointers to the destroyed objects.
    if (destroyBatchDepth_ == 1) SweepDestroyed();  // before the compaction below
    if (compactBehaviours_) {
        std::erase(behaviours_, nullptr);
        compactBehaviours_ = false;
    }
}

void World::DestroyComponentNow(Component& c) {
    DisableComponent(c);
    // OnDestroy is owed only where OnCreate has run; a component on an object that was never
    // active gets neither.
    if (c.created_) {
        c.created_ = false;
        c.OnDestroy();
    }
    if (auto* b = ComponentCast::To<Behaviour>(&c)) {
        routines_.StopOwnedBy(*b);
        invokes_.Cancel(*b, nullptr);
        // Replaced by null rather than erased, so the positions of the others do not move.
        // FlushDestroys closes the gaps.
        std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
        std::erase(pendingStart_, b);
        compactBehaviours_ = true;
    }
    auto& list = c.object_->components_;
    // Frees the component, so it has to be the last step; c is gone after it.
    std::erase_if(list, [&](auto& p) { return p.get() == &c; });
}

// Works in stages over the whole tree: disable, OnDestroy, mark as dead, unlink. The memory stays
// until SweepDestroyed, so pointers to the objects are still valid on return.
void World::DestroyTree(Object& root) {
    // Taken along by an ancestor, or destroyed from inside its own callbacks.
    if (root.destroyed_) return;
    std::vector<Object*> all;
    root.CollectSubtree(all, true);
    root.destroyRequested_ = true;
    const uint64_t buildsBefore = builds_;
    for (Object* o : all) {
        if (o->activeInHierarchy_) o->activeInHierarchy_ = false;
        for (auto& c : o->components_) DisableComponent(*c);
    }
    // Goes by index because OnDestroy may add components to the object.
    for (Object* o : all)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.created_) {
                c.created_ = false;
                c.OnDestroy();
            }
        }
    if (builds_ != buildsBefore) {  // a callback looked into an unbuilt part: it goes too
        all.clear();
        root.CollectSubtree(all, true);
    }
    for (Object* o : all) {
        if (o->destroyed_) continue;  // destroyed by one of the callbacks above
        for (auto& c : o->components_) {
            if (auto* b = ComponentCast::To<Behaviour>(c.get())) {
                routines_.StopOwnedBy(*b);
                invokes_.Cancel(*b, nullptr);
            }
            c->destroyRequested_ = true;
            // Ended after the callbacks, so during OnDestroy the parts of the tree could still
            // reach one another through WeakRefs. From here on those read null.
            c->life_.End();
        }
        o->destroyRequested_ = true;
        o->destroyed_ = true;
        o->life_.End();
        if (o->deferred_) {  // never built: nothing inside it to call
            unbuilt_ -= o->deferred_->plan->objects - 1;
            o->deferred_.reset();
        }
        // Counts the objects SweepDestroyed has to free; assets are kept in another store.
        if (!o->asset_) ++unswept_;
    }
    // Out of the hierarchy at once, so the searches of later callbacks cannot find it.
    std::vector<Object*>& siblings = root.parent_ ? root.parent_->children_ : roots_;
    if (auto it = std::find(siblings.begin(), siblings.end(), &root); it != siblings.end())
        siblings.erase(it);
}

void World::SweepDestroyed() {
    if (unswept_ == 0) return;
    // Reads the behaviour's object, so the lists must be cleaned before objects_ lets go of it
    // below. One pass serves the whole batch instead of a search per behaviour.
    auto gone = [](const Behaviour* b) { return b && b->GetObject().destroyed_; };
    std::replace_if(behaviours_.begin(), behaviours_.end(), gone, static_cast<Behaviour*>(nullptr));
    std::erase_if(pendingStart_, gone);
    compactBehaviours_ = true;
    unswept_ = 0;
    std::erase_if(objects_, [](auto& p) { return p->destroyed_; });
}

// ---------------------------------------------------------------- scenes

std::string World::ScenePath(int index) const {
    return contentRoot_ + "/scene" + std::to_string(index) + "/scene.json";
}

void World::LoadScene(int index) {
    // A single request is kept, so the last of several calls in a frame wins.
    if (inFrame_ || callbackDepth_ > 0)
        requestedScene_ = index;
    else
        ApplySceneLoad(index);
}

void World::ApplySceneLoad(int index) {
    // Cleared first, so that a LoadScene called from the new scene's callbacks leaves a fresh
    // request and is not wiped out.
    requestedScene_ = -1;
    LoadSceneFile(ScenePath(index), index);
}

void World::UnloadScene() {
    // A scene starts on a physics step boundary, so its steps fall at the same frames every time.
    accumulator_ = 0;
    ForEachSystem([&](EngineSystem* s) { s->SceneUnloading(); });
    {
        DestroyBatch batch(*this);
        std::vector<Object*> roots = roots_;
        for (Object* r : roots)
            if (!r->keptAcrossLoads_) DestroyTree(*r);
    }
    // Also handles destroys requested by the unload callbacks, and by kept objects, before the
    // next scene is built.
    FlushDestroys();
}

void World::LoadSceneFile(const std::string& path, int index) {
    // Read before the unload: if the file cannot be read, the exception leaves the current scene
    // as it was.
    if (!FileText::Read(path, sceneText_)) throw SceneDataError(path + ": cannot read the scene file");
    UnloadScene();
    LoadedScene scene = SceneLoader::Load(*this, sceneText_, path, sceneCache_.get());
    // Set before Awaken, so callbacks of the new scene already see its index.
    sceneIndex_ = index;
    ++sceneLoads_;
    // Trees copied from prepared ones bring their order in sceneOrder_; freshly built ones are
    // ranked by the class list.
    Awaken(scene.roots, scene.executionOrder, scene.copied);
    ForEachSystem([&](EngineSystem* s) { s->SceneLoaded(); });
}

// Loads from text already in memory; sceneIndex_ keeps its previous value.
void World::LoadSceneJson(const std::string& jsonText, const std::string& fileName) {
    UnloadScene();
    LoadedScene scene = SceneLoader::Load(*this, jsonText, fileName, sceneCache_.get());
    ++sceneLoads_;
    Awaken(scene.roots, scene.executionOrder, scene.copied);
    ForEachSystem([&](EngineSystem* s) { s->SceneLoaded(); });
}

// Drops objects that were made but never reached Awaken, without callbacks, as none of theirs has
// run.
void World::DiscardUnawakened() {
    std::vector<Object*> roots = roots_;
    for (Object* r : roots)
        if (!r->inScene_) std::erase(roots_, r);
    // Has to come before the erase, which would take the plans' counts with it and leave unbuilt_
    // too high.
    for (auto& p : objects_)
        if (!p->inScene_ && p->deferred_) unbuilt_ -= p->deferred_->plan->objects - 1;
    std::erase_if(objects_, [](auto& p) { return !p->inScene_; });
}

}  // namespace ss
