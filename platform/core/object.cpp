/*
 * Keeps both sides of the object tree in step: a parent pointer and the matching child list change
 * together, and the world is told only after the new state is in place. Public lookups build a
 * deferred subtree before reading it, while the two private walks at the end read the child lists
 * as they stand.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/deferred_copy.h"
#include "platform/core/world.h"

namespace ss {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

// This body runs before the members are destroyed, so the token ends while the components still
// exist.
Object::~Object() { life_.End(); }

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->ActiveChanged(*this);
}

void Object::SetParent(Object* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    assert((!parent || !parent->IsChildOf(*this)) && "SetParent would make a cycle");
    if (parent && parent->IsChildOf(*this)) return;
    // The world pose has to be read before the parent changes, since afterwards it would be worked
    // out from the new parent.
    Vec3 pos = transform_.Position();
    Quat rot = transform_.Rotation();
    Vec3 scale = transform_.LossyScale();
    Object* old = parent_;
    if (old) old->children_.erase(std::find(old->children_.begin(), old->children_.end(), this));
    parent_ = parent;
    if (parent) {
        parent->Build();  // a child joins after the ones the parent already has
        parent->children_.push_back(this);
    }
    transform_.Invalidate();
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent's scale
        // is 0 takes the world value, which avoids a division by zero.
        Vec3 ps = parent ? parent->transform_.LossyScale() : Vec3::One();
        transform_.SetLocalScale({ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                  ps.z != 0 ? scale.z / ps.z : scale.z});
    }
    world_->ParentChanged(*this, old);
}

Object* Object::Child(int index) const {
    return index >= 0 && index < ChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

void Object::BuildDeferred() const { world_->BuildDeferred(const_cast<Object&>(*this)); }

int Object::SiblingIndex() const {
    const std::vector<Object*>& list = parent_ ? parent_->children_ : world_->Roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Object::SetSiblingIndex(int index) {
    std::vector<Object*>& list =
        parent_ ? parent_->children_ : const_cast<std::vector<Object*>&>(world_->Roots());
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The range is taken after this object left the list: among four siblings, index 9 becomes 3,
    // the last place.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// Follows the first child with a matching name at each step and never backs up: if only the second
// of two "A" children holds "B", "A/B" gives null. Empty parts are skipped, so an empty path
// returns this object.
Object* Object::Find(const std::string& path) const {
    const Object* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const Object* next = nullptr;
            for (Object* c : cur->Children())
                if (c->name_ == part && !c->destroyRequested_) {
                    next = c;
                    break;
                }
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Object*>(cur);
}

std::string Object::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

// An object counts as its own child here, which is how SetParent also refuses an object as its own
// parent.
bool Object::IsChildOf(const Object& ancestor) const {
    for (const Object* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

Component& Object::AddComponent(std::unique_ptr<Component> component) {
    Build();
    // The owner is set before the world hears of the component, and the reference stays good if
    // more are added meanwhile, because the list holds pointers.
    component->object_ = this;
    components_.push_back(std::move(component));
    Component& c = *components_.back();
    world_->ComponentAdded(c);
    return c;
}

// Parents come before their children, and an object left out takes its whole subtree with it.
// Assets are judged by their own active flag instead of the hierarchy one.
void Object::CollectSubtree(std::vector<Object*>& out, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_ && !asset_) return;
    if (!includeInactive && asset_ && !activeSelf_) return;
    out.push_back(this);
    for (Object* c : children_) c->CollectSubtree(out, includeInactive);
}

// Works from the top down and trusts the parent's flag, so it must start where everything above is
// already up to date.
void Object::RefreshHierarchyFlags() {
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    activeInHierarchy_ = inScene_ && activeSelf_ && parentActive;
    for (Object* c : children_) c->RefreshHierarchyFlags();
}

// ---- Component pieces that need Object ----

Transform& Component::GetTransform() const { return object_->GetTransform(); }
World& Component::GetWorld() const { return object_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    object_->GetWorld().ComponentEnabledChanged(*this);
}

}  // namespace ss
