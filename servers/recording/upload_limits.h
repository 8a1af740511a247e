#pragma once
// What the recording server accepts in an upload. Defaults here; each can be set in the
// server's --config file under the same name.
#include "servers/common/server_options.h"

namespace ss::server {

struct UploadLimits {
    int maxSamples = 6000;            // ten minutes at ten samples a second
    int maxNameCharacters = 32;       // "PLayerName", in characters (UTF-8)
    int maxLevel = 999;               // "level" is a whole number from 0 to this
    double rotationTolerance = 0.01;  // |q| within 1 +- this
    // The play field the hips stay in: x is frozen near 0, y is up, figures travel along z.
    double minX = -5, maxX = 5;
    double minY = -5, maxY = 40;
    double minZ = -30, maxZ = 30;
    // Between two samples 0.1 s apart (a fresh figure after a fall included).
    double maxSpeed = 100;  // m/s

    static UploadLimits FromOptions(const ServerOptions& options);
};

}  // namespace ss::server
