#pragma once
// The fixed child layout of a shop grid entry, which every grid's redraw relies on: child 0 the
// content (holding the grid's watch marker), child 1 the selected marker, child 2 the lock marker.
#include "platform/core/show.h"

namespace ss::shop_entry {

constexpr int kContent = 0;
constexpr int kSelected = 1;
constexpr int kLock = 2;

}  // namespace ss::shop_entry
