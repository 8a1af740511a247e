#pragma once
// One stored upload, as served in results.json: four texts.
#include <string>

namespace ss::server {

struct Recording {
    std::string posRot;      // the motion text, whole samples each value followed by 'x'
    std::string level;       // the level index at upload, decimal
    std::string playerName;  // served as "PLayerName"
    std::string country;     // the uploader's language name
    int samples = 0;
};

// Uploads of ordinary play (newfile.php) and of a first game (recorder.php) are kept apart.
enum class RecordingKind { Play = 0, FirstGame = 1 };

}  // namespace ss::server
