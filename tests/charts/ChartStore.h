#pragma once

#include "store/StoreDb.h"

// A store whose views each have a chart worth checking: three periods, 23 programs (two sharing
// a name, one named その他) with rewards and day figures in January 2005.
namespace ChartStore {

void Fill(StoreDb& store);

} // namespace ChartStore
