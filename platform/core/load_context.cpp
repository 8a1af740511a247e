/*
 * Builds error texts that name a place in the scene data, and holds references until their targets
 * can be looked up. Each deferred entry keeps the place and base current when it was read, and
 * ResolveAll puts that place back before looking, so a late error still points at the reference.
 * It has to run after the objects are built.
 */
#include "platform/core/load_context.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_data_error.h"
#include "platform/core/world.h"

namespace ss {

// Joins the parts that are known, as in "file: Root/Door: Mover.speed: message".
void LoadContext::Fail(const std::string& message) const {
    std::string where = file_;
    if (!objectPath.empty())
        where += ": " + objectPath;
    else if (object)
        where += ": " + object->Path();
    if (!field.empty()) where += ": " + field;
    throw SceneDataError(where + ": " + message);
}

// Keeps the part of the chain before the first dot and swaps the rest: "Mover.points[2]" with
// "speed" becomes "Mover.speed".
void LoadContext::Fail(const std::string& fieldName, const std::string& message) {
    std::string cls = field.substr(0, field.find('.'));
    field = (field.empty() ? "" : cls + ".") + fieldName;
    Fail(message);
}

void LoadContext::DeferObject(std::string path, std::function<void(Object*)> set) {
    deferred_.push_back({std::move(path), "", objectPath, field, base, std::move(set), nullptr});
}

void LoadContext::DeferComponent(std::string path, std::string wantedClass,
                                 std::function<bool(Component*)> set) {
    deferred_.push_back(
        {std::move(path), std::move(wantedClass), objectPath, field, base, nullptr, std::move(set)});
}

// With a base, "./A/B" and "A/B" both search below it and "." is the base itself. A leading slash,
// or no base, searches the world.
Object* LoadContext::ResolvePath(const std::string& path, Object* from) const {
    if (path.empty()) return nullptr;
    if (path[0] == '/' || !from) return world_.Find(path);
    if (path == ".") return from;
    std::string rest = path.rfind("./", 0) == 0 ? path.substr(2) : path;
    return from->Find(rest);
}

void LoadContext::ResolveAll() {
    for (auto& d : deferred_) {
        objectPath = d.objectPath;
        field = d.field;
        std::string objPath = d.path;
        std::string cls;
        if (size_t hash = d.path.find('#'); hash != std::string::npos) {
            objPath = d.path.substr(0, hash);
            cls = d.path.substr(hash + 1);
        }
        Object* target = ResolvePath(objPath, d.base);
        if (!target) Fail("no object at '" + objPath + "'");
        if (target->InScene()) reachedOutside = true;
        if (d.setObject) {
            if (!cls.empty()) Fail("an object reference takes no '#Class'");
            d.setObject(target);
            continue;
        }
        const ClassInfo* filter = cls.empty() ? nullptr : Registry::Find(cls);
        if (!cls.empty() && !filter) Fail("unknown class '" + cls + "'");
        bool done = false;
        for (auto& c : target->Components()) {
            const ClassInfo* info = c->Class();
            if (filter && (!info || !info->IsA(*filter))) continue;
            // The setter refuses a component its field cannot hold, and the search moves on, so
            // the first fitting one in component order wins.
            if (d.setComponent(c.get())) {
                done = true;
                break;
            }
        }
        if (!done)
            Fail("no " +
                 (cls.empty() ? (d.wantedClass.empty() ? std::string("matching component") : d.wantedClass)
                              : cls) +
                 " on '" + objPath + "'");
    }
    deferred_.clear();
    objectPath.clear();
    field.clear();
}

}  // namespace ss
