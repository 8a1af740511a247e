/*
 * Holds the process-wide tables of component classes and enum names, and answers lookups by name,
 * by type and along the chain of base classes. A class is added once, its fields and operations
 * are then filled in on the stored entry, and later lookups hand out pointers into the tables.
 * Classes name their base only by type, so each step up the chain is another lookup.
 */
#include "platform/core/registry.h"

#include <cassert>
#include <deque>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/component.h"

namespace ss {
namespace {
// The maps, and every caller that keeps a ClassInfo pointer, rely on entries never moving: a deque
// keeps its elements in place when it grows at the end, which a vector would not.
struct Tables {
    std::deque<ClassInfo> classes;  // stable addresses
    std::unordered_map<std::string, ClassInfo*> byName;
    std::unordered_map<std::type_index, ClassInfo*> byType;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enums;
};
// Built on first use, because classes register from static initializers in several source files,
// whose order C++ does not fix.
Tables& T() {
    static Tables t;
    return t;
}
}  // namespace

ClassInfo& Registry::Add(ClassInfo info) {
    Tables& t = T();
    assert(!t.byName.count(info.name) && "class registered twice");
    t.classes.push_back(std::move(info));
    ClassInfo& stored = t.classes.back();
    t.byName[stored.name] = &stored;
    t.byType[stored.type] = &stored;
    return stored;
}

const ClassInfo* Registry::Find(const std::string& name) {
    auto it = T().byName.find(name);
    return it == T().byName.end() ? nullptr : it->second;
}

const ClassInfo* Registry::Of(const Component& c) {
    thread_local std::unordered_map<const std::type_info*, const ClassInfo*> known;
    const std::type_info* type = &typeid(c);
    if (auto it = known.find(type); it != known.end()) return it->second;
    // A type without a class gives null, and that answer is not cached, so the next call looks
    // again.
    const ClassInfo* info = Find(std::type_index(*type));
    if (info) known.emplace(type, info);  // a class may still register later
    return info;
}

const ClassInfo* Registry::Find(std::type_index type) {
    auto it = T().byType.find(type);
    return it == T().byType.end() ? nullptr : it->second;
}

void Registry::AddEnumNames(std::type_index type, std::vector<std::pair<std::string, int>> names) {
    T().enums[type] = std::move(names);
}

const std::vector<std::pair<std::string, int>>* Registry::EnumNames(std::type_index type) {
    auto it = T().enums.find(type);
    return it == T().enums.end() ? nullptr : &it->second;
}

std::unique_ptr<Component> ClassInfo::Create() const {
    if (!create) return nullptr;
    std::unique_ptr<Component> c = create();
    // Components built through the factory carry their class from the start.
    c->class_ = this;
    return c;
}

// Null when the base type was never registered; that null ends every walk up the chain.
const ClassInfo* ClassInfo::Base() const { return Registry::Find(baseType); }

// The nearest class wins: a field here hides one of the same name in a base.
const FieldInfo* ClassInfo::FindField(const std::string& field) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& f : c->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(const std::string& op) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& o : c->operations)
            if (o.name == op) return &o;
    return nullptr;
}

void ClassInfo::ForEachField(const std::function<void(const FieldInfo&)>& f) const {
    if (const ClassInfo* b = Base()) b->ForEachField(f);
    for (auto& field : fields) f(field);
}

// The lists hold pointers into the classes' field vectors, so no field may be added to this class
// or its bases after the first call. call_once lets several threads ask at the same time.
const ClassInfo::FieldLists& ClassInfo::Lists() const {
    FieldLists& l = *lists_;
    std::call_once(l.once, [&] {
        ForEachField([&](const FieldInfo& f) {
            l.all.push_back(&f);
            if (f.type->HoldsReferences()) l.references.push_back(&f);
        });
    });
    return l;
}

const std::vector<const FieldInfo*>& ClassInfo::AllFields() const { return Lists().all; }
const std::vector<const FieldInfo*>& ClassInfo::ReferenceFields() const { return Lists().references; }

bool ClassInfo::IsA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        if (c == &other) return true;
    return false;
}

}  // namespace ss
