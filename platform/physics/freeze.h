#pragma once

namespace ss {

// Freeze flags of a RigidBody. Positions are frozen along the world axes; rotations about the
// body's own axes (so a figure whose local x and y are frozen only turns about its local z).
enum class Freeze : int {
    None = 0,
    PositionX = 1 << 0,
    PositionY = 1 << 1,
    PositionZ = 1 << 2,
    RotationX = 1 << 3,
    RotationY = 1 << 4,
    RotationZ = 1 << 5,
    Position = PositionX | PositionY | PositionZ,
    Rotation = RotationX | RotationY | RotationZ,
    All = Position | Rotation,
};

constexpr Freeze operator|(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr Freeze operator&(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool Has(Freeze set, Freeze flag) { return (set & flag) == flag && flag != Freeze::None; }

}  // namespace ss
