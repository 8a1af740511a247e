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
    // posRot in a stored form of packed_motion.h, when the upload check made one on its way
    // (then PackMotionText need not read the text again); empty otherwise, and when read back.
    std::string packedPosRot;
};

// Uploads of ordinary play (newfile.php) and of a first game (recorder.php) are kept apart.
enum class RecordingKind { Play = 0, FirstGame = 1 };

}  // namespace ss::server
