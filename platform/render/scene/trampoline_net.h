#pragma once
// The trampoline's membrane as a drawn surface: a grid whose vertices sit on the membrane-point
// objects, so the net dips and springs back with the bodies the physics moves. `points` lists
// columns x rows objects row by row (point (c, r) is points[r * columns + c]); neighbours in the
// list are joined by the grid's triangles. Drawn while enabled on an active object, double-sided
// by default since the camera may look from below. Main thread only.
#include <vector>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/render/gl/material.h"

namespace ss {

class Object;

class TrampolineNet : public Component {
 public:
    std::vector<Object*> points;
    int columns = 2;  // points per row, at least 2
    int rows = 2;     // rows of points, at least 2

    Color color{0.1f, 0.1f, 0.12f, 1.0f};
    bool lit = true;
    Color emissive = Color::Black();
    bool doubleSided = true;

    Material GetMaterial() const { return {color, emissive, lit, doubleSided}; }
    // The grid can be drawn: enough rows and columns and one point for each vertex (a point
    // destroyed later keeps its last drawn place).
    bool HasGrid() const;

    void CheckData(DataCheck& check) const override;
};

}  // namespace ss
