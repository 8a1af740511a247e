/*
 * Scales the turn by the frame's delta time, so the spin speed does not depend on the frame rate.
 */
#include "game/field/SimpleRotator.h"

#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace ss {

SS_REGISTER(SimpleRotator, Behaviour) { c.Field("speed", &SimpleRotator::speed); }

void SimpleRotator::OnFrame() { GetTransform().Rotate(Vec3{0, speed * Time::DeltaTime(), 0}, Space::World); }

}  // namespace ss
