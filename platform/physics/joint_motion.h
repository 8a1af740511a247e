#pragma once

namespace ss {

// What a joint allows about one of its angular axes.
enum class JointMotion { Locked, Limited, Free };

}  // namespace ss
