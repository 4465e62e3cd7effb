#pragma once

class StoreDb;

// Ten years (2005-2014) of the five other services beside a generated store's A8 rows, 300 results
// a month each (amazonecom's in US dollars, a quarter of them pending), summed as an import sums
// them: what the all-services grid reads on a user's store.
namespace OtherServiceRows {

void AddTenYears(StoreDb& store);

} // namespace OtherServiceRows
