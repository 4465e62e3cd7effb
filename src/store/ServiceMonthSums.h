#pragma once

#include <QString>

class StoreDb;

// TServiceMonthSum, which the grid of every service reads, summed again for one service from the
// index of its results: after its import, and after the undo of one. Throws StoreError.
namespace ServiceMonthSums {

void SumAgain(StoreDb& store, const QString& afid);

} // namespace ServiceMonthSums
