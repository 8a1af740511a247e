/*
 * Copies vectors and quaternions component by component in the same order, with no change of scale
 * or handedness, and builds rigid transforms from poses.
 */
#pragma once
// Conversions between the engine's maths types and Bullet's. Private to platform/physics.
#include <btBulletDynamicsCommon.h>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/body_pose.h"

namespace ss::bullet {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const BodyPose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
// Bullet stores the rotation as a matrix, so the quaternion is derived from it and may come back
// with its sign flipped.
inline BodyPose PoseFromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }

}  // namespace ss::bullet
