#pragma once
// State of one scene or prefab read: where we are (for error messages) and the references
// waiting to be resolved once every object exists.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/data_check.h"

namespace ss {

class Component;
class Object;
class World;

class LoadContext : public DataCheck {
 public:
    LoadContext(World& world, std::string file) : world_(world), file_(std::move(file)) {}

    World& GetWorld() const { return world_; }
    const std::string& File() const { return file_; }

    // Where errors point: the object being read and the field chain inside it.
    std::string objectPath;
    const Object* object = nullptr;  // when objectPath is empty: its path, made only for an error
    std::string field;
    Object* base = nullptr;  // relative references start here (a prefab instance root)
    const nlohmann::json* inlinePrefabs = nullptr;
    std::map<std::string, nlohmann::json> prefabCache;
    std::vector<std::pair<std::string, std::string>> prefabFiles;  // path and text of each file read
    std::vector<Component*> built;  // every component read, checked once references resolve
    // A reference resolved to an object of the running scene (one kept across loads), which a
    // copy of this load's objects would not follow when that object is replaced.
    bool reachedOutside = false;

    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void Fail(const std::string& field, const std::string& message) override;

    void DeferObject(std::string path, std::function<void(Object*)> set);
    void DeferComponent(std::string path, std::string wantedClass, std::function<bool(Component*)> set);
    // Resolves every deferred reference; fails on a dangling one.
    void ResolveAll();
    Object* ResolvePath(const std::string& path, Object* base) const;

 private:
    struct Deferred {
        std::string path, wantedClass, objectPath, field;
        Object* base;
        std::function<void(Object*)> setObject;
        std::function<bool(Component*)> setComponent;
    };
    World& world_;
    std::string file_;
    std::vector<Deferred> deferred_;
};

}  // namespace ss
