#pragma once
// Scene texts as the loader last expanded them (prefabs merged in), so that loading the same
// scene again builds its objects straight from the expanded data, without parsing the text or
// copying prefabs again; from its third load on, it copies the objects built the time before.
// An entry holds while its scene text, its content folder and every prefab file it read are
// unchanged.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace ss {

class Object;

class SceneCache {
 public:
    struct Entry {
        std::string fileName, text, contentRoot;
        nlohmann::json doc;                 // the parsed text: its inline prefabs stay readable
        std::vector<nlohmann::json> roots;  // each object of the scene, expanded
        std::vector<std::string> labels;    // what errors call each of them before it has a path
        std::vector<std::string> executionOrder;
        std::vector<std::pair<std::string, std::string>> prefabFiles;  // path and text, as read
        bool loaded = false;  // built by a load; false while only expanded ahead of its load
        // From the second load on: a copy of the built objects (world assets, never awake) that
        // later loads copy instead of building from the data again. Empty while the scene's
        // references reach objects of the running scene, which a copy would not follow.
        std::vector<Object*> built;
    };

    // The entry for this text, or null when there is none or a prefab file it read has changed.
    Entry* Find(const std::string& fileName, const std::string& text, const std::string& contentRoot);
    void Store(std::unique_ptr<Entry> entry);
    // Drops every entry without freeing it, for a process about to exit: freeing the parsed
    // scenes takes longer than the exit does.
    void AbandonForExit();

 private:
    static constexpr size_t kMaxEntries = 8;  // a game has few scene files; tests load many texts
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace ss
