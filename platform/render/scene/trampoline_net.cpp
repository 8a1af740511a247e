/*
 * Checks that a net's list of point objects fills a grid of at least 2 x 2, both for the data
 * check and for code that draws the net.
 */
#include "platform/render/scene/trampoline_net.h"

#include <string>

#include "platform/core/data_check.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(TrampolineNet, Component) {
    c.Field("points", &TrampolineNet::points);
    c.Field("columns", &TrampolineNet::columns);
    c.Field("rows", &TrampolineNet::rows);
    c.Field("color", &TrampolineNet::color);
    c.Field("lit", &TrampolineNet::lit);
    c.Field("emissive", &TrampolineNet::emissive);
    c.Field("doubleSided", &TrampolineNet::doubleSided);
}

bool TrampolineNet::HasGrid() const {
    // The range tests come first, so a negative count is never cast to a huge unsigned one; 3
    // columns and 4 rows need exactly 12 points.
    return columns >= 2 && rows >= 2 &&
           points.size() == static_cast<size_t>(columns) * static_cast<size_t>(rows);
}

void TrampolineNet::CheckData(DataCheck& check) const {
    if (columns < 2) check.Fail("columns", "needs at least 2 points per row");
    if (rows < 2) check.Fail("rows", "needs at least 2 rows of points");
    if (!HasGrid())
        check.Fail("points", "needs columns x rows = " + std::to_string(columns * rows) + " points, got " +
                                 std::to_string(points.size()));
    // Runs even when the count is wrong, so one check reports every missing point.
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i] == nullptr) check.Fail("points", "point " + std::to_string(i) + " is missing");
}

}  // namespace ss
