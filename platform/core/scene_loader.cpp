/*
 * Turns scene text into objects in two stages. Expansion parses the text and merges prefabs,
 * instance overrides and "set" patches into plain JSON trees; building then creates an object for
 * each node, loads its fields, resolves references and checks the components. The trees are free
 * of prefab keys, so a cached entry can be built again without the first stage. A LoadContext
 * travels through both stages and carries the object path and field that errors name, so the code
 * keeps those current as it goes.
 */
#include "platform/core/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "platform/core/field_types.h"
#include "platform/core/load_context.h"
#include "platform/core/object.h"
#include "platform/core/scene_cache.h"
#include "platform/core/scene_data_error.h"
#include "platform/core/world.h"

namespace ss {
using nlohmann::json;

namespace {

// The full set of keys a node may have; others are errors, so a misspelt key stops the load.
// "__instance" is the mark Expand leaves on prefab instances.
bool IsObjectKey(std::string_view key) {
    static constexpr std::string_view kKeys[] = {"name",     "tag",      "layer", "active",
                                                 "position", "rotation", "scale", "components",
                                                 "children", "prefab",   "set",   "__instance"};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// A text member of a node, or "" when the node is no object or the member no text: bad data
// must reach the checks that name it, not throw from a lookup.
std::string TextOf(const json& node, const char* key) {
    if (!node.is_object()) return "";
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : "";
}

// The name becomes part of a file path, so it must stay below the prefabs folder: "ui/Panel-2"
// passes, while "../x", "/x" and "a.b" do not.
bool SafePrefabName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos || name[0] == '/') return false;
    return name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-/") ==
           std::string::npos;
}

// Looks among the scene's inline prefabs first, then in this load's cache, then on disk, so an
// inline prefab hides a file of the same name. The name rule applies only to the file lookup.
const json& PrefabJson(LoadContext& ctx, const std::string& name) {
    if (ctx.inlinePrefabs && ctx.inlinePrefabs->contains(name)) return (*ctx.inlinePrefabs)[name];
    auto cached = ctx.prefabCache.find(name);
    if (cached != ctx.prefabCache.end()) return cached->second;
    if (!SafePrefabName(name)) ctx.Fail("bad prefab name '" + name + "'");
    std::string path = ctx.GetWorld().ContentRoot() + "/prefabs/" + name + ".json";
    std::ifstream in(path);
    if (!in) ctx.Fail("no prefab '" + name + "' (" + path + ")");
    std::stringstream text;
    text << in.rdbuf();
    // The text as read goes with the scene's cache entry, which holds only while the file still
    // has it.
    ctx.prefabFiles.emplace_back(path, text.str());
    try {
        return ctx.prefabCache[name] = json::parse(ctx.prefabFiles.back().second);
    } catch (const json::exception& e) {
        throw SceneDataError(path + ": malformed JSON: " + e.what());
    }
}

// Follows child names down from root: "Panel/Button" finds the child Button of the child Panel.
// Empty parts and "." are skipped, so "" and "." mean root itself. Among siblings with the same
// name the first is taken, and a missing step gives null.
json* FindNode(json& root, const std::string& path) {
    json* cur = &root;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == ".") continue;
        json* next = nullptr;
        if (cur->contains("children"))
            for (auto& c : (*cur)["children"])
                if (TextOf(c, "name") == part) {
                    next = &c;
                    break;
                }
        if (!next) return nullptr;
        cur = next;
    }
    return cur;
}

// Instance keys override the prefab's; components are patched by type (or added); children
// are added.
void MergeNode(json& target, const json& over, LoadContext& ctx) {
    for (auto& [key, value] : over.items()) {
        // Both belong to Expand, which has already used the prefab and applies the patches after
        // this merge.
        if (key == "prefab" || key == "set") continue;
        if (!IsObjectKey(key)) ctx.Fail("unknown key '" + key + "'");
        if (key == "components") {
            if (!value.is_array()) ctx.Fail("\"components\" must be a list");
            json& list = target["components"];
            // Looking up a missing key in a JSON object adds it as null, which is turned into an
            // empty list here.
            if (list.is_null()) list = json::array();
            if (!list.is_array()) ctx.Fail("\"components\" must be a list");
            for (auto& comp : value) {
                json* match = nullptr;
                // The search includes components added by this same loop, and the first match
                // wins. A second component of a type that is already there patches it and is not
                // added.
                for (auto& existing : list)
                    if (comp.is_object() && existing.is_object() &&
                        TextOf(existing, "type") == TextOf(comp, "type")) {
                        match = &existing;
                        break;
                    }
                // update replaces whole members and does not merge inside them: {"size": 3} over
                // {"size": 1, "color": "red"} gives size 3 and keeps the color, but a list or
                // nested object is replaced entirely.
                if (match)
                    match->update(comp);
                else
                    list.push_back(comp);
            }
        } else if (key == "children") {
            if (!value.is_array()) ctx.Fail("\"children\" must be a list");
            json& children = target["children"];
            if (!children.is_null() && !children.is_array()) ctx.Fail("\"children\" must be a list");
            for (auto& c : value) children.push_back(c);
        } else {
            target[key] = value;
        }
    }
}

// Returns a copy of the node in which no "prefab" or "set" key is left at any level. For an
// instance the layers go on in a fixed order: the expanded prefab, the instance's own keys, then
// the "set" patches, so a later layer wins over an earlier one.
json Expand(const json& node, LoadContext& ctx, int depth) {
    // Depth grows with each child level as well as with each prefab, so the limit of 32 covers
    // both together. It is also what ends a prefab that contains itself.
    if (depth > 32) ctx.Fail("prefabs nest too deep (does a prefab contain itself?)");
    if (!node.is_object()) ctx.Fail("expected an object");
    json out;
    if (node.contains("prefab")) {
        if (!node["prefab"].is_string()) ctx.Fail("\"prefab\" must be a name");
        out = Expand(PrefabJson(ctx, node["prefab"].get<std::string>()), ctx, depth + 1);
        MergeNode(out, node, ctx);
        if (node.contains("set")) {
            if (!node["set"].is_object()) ctx.Fail("\"set\" must map paths to overrides");
            for (auto& [path, over] : node["set"].items()) {
                // The search runs on the merged tree, so a path may also name a child that the
                // instance itself added.
                json* target = FindNode(out, path);
                if (!target)
                    ctx.Fail("\"set\": no object '" + path + "' in prefab '" +
                             node["prefab"].get<std::string>() + "'");
                MergeNode(*target, over, ctx);
            }
        }
        // Tells BuildNode that this object is the root of a prefab instance.
        out["__instance"] = true;
    } else {
        if (node.contains("set")) ctx.Fail("\"set\" goes with \"prefab\"");
        // The node without its children, which are expanded straight into the copy: copying the
        // whole subtree at every level made deep scenes slow to load.
        out = json::object();
        // Keeps every other key, including an "__instance" mark from an earlier expansion, which
        // matters when the children of an instance are expanded again below.
        for (auto& [key, value] : node.items())
            if (key != "children") out[key] = value;
        if (!node.contains("children")) return out;
        if (!node["children"].is_array()) ctx.Fail("\"children\" must be a list");
        json& children = out["children"] = json::array();
        for (auto& c : node["children"]) children.push_back(Expand(c, ctx, depth + 1));
        return out;
    }
    // The prefab's own children are already expanded, but those added by the instance or by "set"
    // may still name prefabs. Expanding a finished child again changes nothing.
    if (out.contains("children")) {
        if (!out["children"].is_array()) ctx.Fail("\"children\" must be a list");
        for (auto& c : out["children"]) c = Expand(c, ctx, depth + 1);
    }
    return out;
}

// Loads one optional member through the field type of T. A missing key leaves the value passed in,
// so callers set the default beforehand. The key is the current field meanwhile, so that a bad
// value is reported by name.
template <class T>
void LoadValue(T& out, const json& node, const char* key, LoadContext& ctx) {
    auto it = node.find(key);
    if (it == node.end()) return;
    ctx.field = key;
    FieldTypeOf<T>::Get()->Load(&out, *it, ctx);
    ctx.field.clear();
}

// parentPath: the parent's path, built once on the way down rather than up the chain per object.
Object& BuildNode(const json& node, Object* parent, const std::string& parentPath, LoadContext& ctx,
                  bool asset) {
    // Expansion has removed "prefab" and "set" by now, so finding one here is an error like any
    // unknown key.
    for (auto& [key, value] : node.items())
        if (!IsObjectKey(key) || key == "prefab" || key == "set") ctx.Fail("unknown key '" + key + "'");
    if (!node.contains("name") || !node["name"].is_string()) {
        ctx.field = "name";
        ctx.Fail("an object needs a \"name\"");
    }
    World& world = ctx.GetWorld();
    std::string name = node["name"].get<std::string>();
    Object& o = asset ? world.NewAsset(name, parent) : world.NewObject(name, parent);
    const std::string path = parent ? parentPath + "/" + name : name;
    ctx.objectPath = (asset ? "prefab " : "") + path;
    Object* savedBase = ctx.base;
    // While this subtree loads, base is the nearest enclosing instance root, or the root of the
    // asset being built. Nested instances replace it for their own subtree, and the outer value
    // comes back at the end.
    if ((node.contains("__instance") && node["__instance"] == true) || (asset && !parent)) ctx.base = &o;

    // The defaults for missing keys: the new object's own tag, layer 0, active, and a scale of
    // one.
    std::string tag = o.Tag();
    int layer = 0;
    bool active = true;
    Vec3 position, scale = Vec3::One();
    Quat rotation;
    LoadValue(tag, node, "tag", ctx);
    LoadValue(layer, node, "layer", ctx);
    if (layer < 0 || layer > 31) {
        ctx.field = "layer";
        ctx.Fail("layers are 0 to 31");
    }
    LoadValue(active, node, "active", ctx);
    LoadValue(position, node, "position", ctx);
    LoadValue(rotation, node, "rotation", ctx);
    LoadValue(scale, node, "scale", ctx);
    o.SetTag(tag);
    o.SetLayer(layer);
    o.SetActive(active);  // not yet in the scene: only the flag
    o.GetTransform().SetLocalPosition(position);
    o.GetTransform().SetLocalRotation(rotation);
    o.GetTransform().SetLocalScale(scale);

    if (node.contains("components")) {
        if (!node["components"].is_array()) ctx.Fail("\"components\" must be a list");
        int index = 0;
        for (auto& comp : node["components"]) {
            // Names the entry by position until its type is known, for example "components[2]";
            // from then on errors name the type and key.
            ctx.field = "components[" + std::to_string(index++) + "]";
            if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string())
                ctx.Fail("a component needs a \"type\"");
            std::string type = comp["type"].get<std::string>();
            const ClassInfo* info = Registry::Find(type);
            if (!info) ctx.Fail("unknown class '" + type + "'");
            if (!info->create) ctx.Fail("class '" + type + "' cannot be placed (abstract)");
            Component& c = o.AddComponent(info->Create());
            // Remembered for CheckAll, which runs after the whole scene is built.
            ctx.built.push_back(&c);
            for (auto& [key, value] : comp.items()) {
                if (key == "type") continue;
                ctx.field = type + "." + key;
                // Handled apart because it is a state of the component and not looked up as a
                // registered field.
                if (key == "enabled") {
                    if (!value.is_boolean()) ctx.Fail("expected true or false");
                    c.SetEnabled(value.get<bool>());
                    continue;
                }
                // The search goes on into the base classes, so scene data can set inherited fields
                // too.
                const FieldInfo* f = info->FindField(key);
                if (!f) ctx.Fail("unknown field");
                f->type->Load(f->access(&c), value, ctx);
            }
            ctx.field.clear();
        }
    }
    if (node.contains("children"))
        for (auto& child : node["children"]) {
            BuildNode(child, &o, path, ctx, asset);
            // Building the child left its own path in the context; errors about the next child
            // should start from this object again.
            ctx.objectPath = (asset ? "prefab " : "") + path;
        }
    ctx.base = savedBase;
    return o;
}

// Lets every component built in this load check its data, including those of prefab assets built
// along the way. It comes last so that a check can look at other objects, which all exist by then.
// Errors are placed by the object and class name here, not by the path.
void CheckAll(LoadContext& ctx) {
    ctx.objectPath.clear();
    for (Component* c : ctx.built) {
        ctx.object = &c->GetObject();
        const ClassInfo* info = c->Class();
        ctx.field = info ? info->name : "";
        c->CheckData(ctx);
    }
    ctx.built.clear();
    ctx.object = nullptr;
    ctx.field.clear();
}

}  // namespace

namespace {

// Parses and checks the scene text and expands every object's prefabs; the result can be built
// any number of times.
std::unique_ptr<SceneCache::Entry> Expanded(LoadContext& ctx, const std::string& jsonText,
                                            const std::string& fileName) {
    auto e = std::make_unique<SceneCache::Entry>();
    e->fileName = fileName;
    // Kept whole, since a later lookup compares the text itself.
    e->text = jsonText;
    e->contentRoot = ctx.GetWorld().ContentRoot();
    json& doc = e->doc;
    try {
        doc = json::parse(jsonText);
    } catch (const json::exception& ex) {
        throw SceneDataError(fileName + ": malformed JSON: " + ex.what());
    }
    if (!doc.is_object()) ctx.Fail("a scene is an object with \"objects\"");
    // "comment" is accepted and then ignored, which gives scene files a place for notes.
    for (auto& [key, value] : doc.items())
        if (key != "executionOrder" && key != "prefabs" && key != "objects" && key != "comment")
            ctx.Fail("unknown key '" + key + "'");
    if (doc.contains("executionOrder")) {
        ctx.field = "executionOrder";
        if (!doc["executionOrder"].is_array()) ctx.Fail("expected a list of class names");
        for (auto& name : doc["executionOrder"]) {
            // Class names are checked now, so a misspelt one stops the load and does not silently
            // lose its place in the order.
            if (!name.is_string() || !Registry::Find(name.get<std::string>()))
                ctx.Fail("unknown class " + name.dump());
            e->executionOrder.push_back(name.get<std::string>());
        }
        ctx.field.clear();
    }
    if (doc.contains("prefabs")) {
        if (!doc["prefabs"].is_object()) ctx.Fail("\"prefabs\" maps names to objects");
        // Must be set before the objects are expanded, as they may name these prefabs. It points
        // into the entry's own document, which stays where it is on the heap when the entry
        // changes hands.
        ctx.inlinePrefabs = &doc["prefabs"];
    }
    if (doc.contains("objects")) {
        if (!doc["objects"].is_array()) ctx.Fail("\"objects\" must be a list");
        size_t index = 0;
        for (auto& node : doc["objects"]) {
            // A node without a usable name is labelled by position, so the third one is
            // "objects[2]". The label is kept because a later build from the cache needs it for
            // its errors.
            ctx.objectPath = TextOf(node, "name");
            if (ctx.objectPath.empty()) ctx.objectPath = "objects[" + std::to_string(index) + "]";
            ++index;
            e->labels.push_back(ctx.objectPath);
            e->roots.push_back(Expand(node, ctx, 0));
        }
    }
    e->prefabFiles = ctx.prefabFiles;
    return e;
}

}  // namespace

// Takes the cheapest way available: copy the objects kept from an earlier load, build from a
// cached expansion, or expand and build from the text. With a cache and unchanged files, the first
// load expands and stores, the second builds from the entry and keeps a copy, and the third
// copies. Without a cache every load does the full work.
LoadedScene SceneLoader::Load(World& world, const std::string& jsonText, const std::string& fileName,
                              SceneCache* cache) {
    LoadContext ctx(world, fileName);
    LoadedScene scene;
    try {
        SceneCache::Entry* entry = cache ? cache->Find(fileName, jsonText, world.ContentRoot()) : nullptr;
        if (entry && !entry->built.empty()) {
            scene.roots = world.CopyTrees(entry->built, false, true);
            scene.executionOrder = entry->executionOrder;
            scene.copied = true;
            return scene;
        }
        // Read before loaded is set below. An entry that was only expanded ahead has it false, so
        // its first real load does not count as a repeat.
        const bool again = entry != nullptr && entry->loaded;
        std::unique_ptr<SceneCache::Entry> fresh;
        if (!entry) {
            fresh = Expanded(ctx, jsonText, fileName);
            entry = fresh.get();
        }
        auto prefabs = entry->doc.find("prefabs");
        // A cached entry skips Expanded, so the context must be pointed at that entry's inline
        // prefabs here; PrefabAsset looks them up during the build.
        ctx.inlinePrefabs = prefabs != entry->doc.end() ? &*prefabs : nullptr;
        scene.executionOrder = entry->executionOrder;
        for (size_t i = 0; i < entry->roots.size(); ++i) {
            ctx.objectPath = entry->labels[i];
            scene.roots.push_back(&BuildNode(entry->roots[i], nullptr, "", ctx, false));
        }
        // Both steps wait until all roots are built, since an object may refer to one that comes
        // later in the list.
        ctx.ResolveAll();
        CheckAll(ctx);
        entry->loaded = true;
        // A scene loaded a second time is likely to be loaded again (a level restarted): keep a
        // copy of what was built for the loads after this one.
        if (again && !ctx.reachedOutside && !scene.roots.empty()) {
            entry->built = world.CopyTrees(scene.roots, true);
            world.PlanDeferredCopies(entry->built, entry->executionOrder);
        }
        // Stored only after everything has succeeded, so a scene that fails to load is never
        // cached.
        if (fresh && cache) cache->Store(std::move(fresh));
    } catch (...) {
        world.DiscardUnawakened();
        throw;
    }
    return scene;
}

// Does only the first stage: it parses and expands but creates no objects. The caller owns the
// entry and can hand it to a cache, where a Load of the same text finds it.
std::unique_ptr<SceneCache::Entry> SceneLoader::ExpandAhead(World& world, const std::string& jsonText,
                                                            const std::string& fileName) {
    LoadContext ctx(world, fileName);
    return Expanded(ctx, jsonText, fileName);
}

// Returns the one shared asset for a prefab and builds it the first time it is asked for. This can
// happen in the middle of building another object.
Object& SceneLoader::PrefabAsset(LoadContext& ctx, const std::string& name) {
    bool isInline = ctx.inlinePrefabs && ctx.inlinePrefabs->contains(name);
    // Inline prefabs belong to their file, so the file name goes into the key: "Enemy" inside
    // level1.json becomes "level1.json:Enemy" and cannot be mixed up with the prefab file "Enemy"
    // or another scene's inline one.
    std::string key = isInline ? ctx.File() + ":" + name : name;
    if (Object* existing = ctx.GetWorld().FindAsset(key)) return *existing;
    // The build below overwrites the path and field, so the outer object's values are put back
    // afterwards. If it throws they are not, and the context still names the place inside the
    // prefab.
    std::string savedPath = ctx.objectPath, savedField = ctx.field;
    Object* savedBase = ctx.base;
    // Wrapped as an instance without overrides, so the prefab takes the same path through Expand
    // as one placed in a scene.
    json expanded = Expand(json{{"prefab", name}}, ctx, 0);
    Object& root = BuildNode(expanded, nullptr, "", ctx, true);
    ctx.GetWorld().RegisterAsset(key, root);
    ctx.objectPath = savedPath;
    ctx.field = savedField;
    ctx.base = savedBase;
    return root;
}

}  // namespace ss
