#pragma once
// Whole-file reads for content that is read again and again (a scene reloaded, the prefab files
// its cache checks): one read into a buffer the caller keeps, so a reload of the same scene
// allocates nothing for its text.
#include <string>

namespace ss {

class FileText {
 public:
    // The file's bytes into `out` (its capacity is reused); false, with `out` empty, when the
    // file cannot be read.
    static bool Read(const std::string& path, std::string& out);
    // Whether the file holds exactly `text`; a file of another size is not read at all.
    static bool Holds(const std::string& path, const std::string& text);
};

}  // namespace ss
