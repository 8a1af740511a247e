#pragma once
// The tunable part of a ConfigurableJoint, compared step to step so Bullet is only told about
// what changed. Private to platform/physics.
#include "platform/math/quat.h"
#include "platform/physics/joint_drive.h"
#include "platform/physics/joint_motion.h"
#include "platform/physics/soft_joint_limit.h"
#include "platform/physics/soft_joint_limit_spring.h"

namespace ss::bullet {

struct JointSettings {
    JointMotion motion[3] = {JointMotion::Free, JointMotion::Free, JointMotion::Free};
    SoftJointLimit lowX, highX, limitY, limitZ;
    SoftJointLimitSpring springX, springYZ;
    JointDrive driveX, driveYZ;
    Quat target;

    bool operator==(const JointSettings&) const = default;
};

}  // namespace ss::bullet
