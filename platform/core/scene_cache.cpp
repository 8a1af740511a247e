/*
 * Keeps expanded scenes in a short list, at most one per file name, and gives one back only while
 * everything it was made from is unchanged. The cache owns its entries, so a pointer from Find
 * lasts only until Store replaces or evicts that entry.
 */
#include "platform/core/scene_cache.h"

#include <algorithm>

#include "platform/core/file_text.h"

namespace ss {

SceneCache::Entry* SceneCache::Find(const std::string& fileName, const std::string& text,
                                    const std::string& contentRoot) {
    for (const auto& e : entries_) {
        if (e->fileName != fileName || e->contentRoot != contentRoot || e->text != text) continue;
        for (const auto& [path, prefab] : e->prefabFiles)
            if (!FileText::Holds(path, prefab)) return nullptr;
        return e.get();
    }
    return nullptr;
}

void SceneCache::Store(std::unique_ptr<Entry> entry) {
    std::erase_if(entries_, [&](const auto& e) { return e->fileName == entry->fileName; });
    // The newest entry is at the back, so a ninth file name pushes out the one stored longest ago,
    // however recently it was used.
    if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
    entries_.push_back(std::move(entry));
}

void SceneCache::AbandonForExit() {
    for (auto& e : entries_) static_cast<void>(e.release());
    entries_.clear();
}

}  // namespace ss
