#pragma once
// Reads scene files: objects, their components and field values, references by path, and
// prefabs for repeated structures.
//
// {
//   "executionOrder": ["UIManager", "GameManager"],     // classes created first, in this order
//   "prefabs": { "Coin": { ...object... } },            // also content/prefabs/<name>.json
//   "objects": [ {
//       "name": "Hips", "tag": "Player", "layer": 8, "active": true,
//       "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   // local
//       "components": [ { "type": "RigidBody", "enabled": true, "mass": 3 } ],
//       "children": [ ... ]
//   }, {
//       "prefab": "Coin", "name": "Coin1", "position": [0, 2, 3],  // overrides of the root
//       "components": [ { "type": "Spin", "speed": 90 } ],         // patched by type, or added
//       "set": { "Mesh": { "active": false } }                      // overrides further down
//   } ]
// }
// References: "A/B" from the scene root (inside a prefab: from the prefab's root; "." is that
// root, "/A/B" always from the scene root), "A/B#Class" picks a component by class.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_cache.h"

namespace ss {

class LoadContext;
class Object;
class World;

struct LoadedScene {
    std::vector<Object*> roots;
    std::vector<std::string> executionOrder;
    bool copied = false;  // a copy of the cached scene's objects (see World::Awaken's sceneOrder)
};

class SceneLoader {
 public:
    // Builds the objects (not yet awake); throws SceneDataError and leaves the world as it was.
    // With a cache, a text loaded before is built from its expanded data (see SceneCache).
    static LoadedScene Load(World& world, const std::string& jsonText, const std::string& fileName,
                            SceneCache* cache = nullptr);
    // Parses and checks a scene text and expands its prefabs without building anything, for a
    // load to come (SceneCache::Store). Any thread, while the world's content root stays as it
    // is; throws SceneDataError.
    static std::unique_ptr<SceneCache::Entry> ExpandAhead(World& world, const std::string& jsonText,
                                                          const std::string& fileName);
    // A prefab held as an asset for copying ({"prefab": "Name"} in an object reference field).
    static Object& PrefabAsset(LoadContext& ctx, const std::string& name);
};

}  // namespace ss
