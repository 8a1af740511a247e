#pragma once

namespace ss {

// How RigidBody::AddForce and AddTorque read their vector (linear / angular):
//   Force          N (N·m), spread over the next physics step:   Δv = F / m · dt
//   Acceleration   m/s² (rad/s²), next step, mass ignored:      Δv = a · dt
//   Impulse        N·s (N·m·s), applied at once:                Δv = J / m
//   VelocityChange m/s (rad/s), applied at once, mass ignored:  Δv = Δ
// Angular forms go through the body's inertia where the linear ones divide by mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

}  // namespace ss
