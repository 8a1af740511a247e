/*
 * Registers Probe's four data members as fields, so scene JSON can set them by name.
 */
#include "platform/core/probe.h"

#include "platform/core/registry.h"

namespace ss::test {
SS_REGISTER(Probe, Behaviour) {
    c.Field("tag", &Probe::tag);
    c.Field("logFrames", &Probe::logFrames);
    c.Field("other", &Probe::other);
    c.Field("otherProbe", &Probe::otherProbe);
}
}  // namespace ss::test
