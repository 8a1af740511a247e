/*
 * Builds the upload limits from the server's options, replacing a default wherever an option of
 * the same name is given.
 */
#include "servers/recording/upload_limits.h"

namespace ss::server {

UploadLimits UploadLimits::FromOptions(const ServerOptions& o) {
    // Starts with the defaults, so each lookup below can pass the field's present value as its
    // fallback.
    UploadLimits l;
    l.maxSamples = o.Int("maxSamples", l.maxSamples);
    l.maxNameCharacters = o.Int("maxNameCharacters", l.maxNameCharacters);
    l.maxLevel = o.Int("maxLevel", l.maxLevel);
    l.rotationTolerance = o.Number("rotationTolerance", l.rotationTolerance);
    l.minX = o.Number("minX", l.minX);
    l.maxX = o.Number("maxX", l.maxX);
    l.minY = o.Number("minY", l.minY);
    l.maxY = o.Number("maxY", l.maxY);
    l.minZ = o.Number("minZ", l.minZ);
    l.maxZ = o.Number("maxZ", l.maxZ);
    l.maxSpeed = o.Number("maxSpeed", l.maxSpeed);
    return l;
}

}  // namespace ss::server
