#pragma once

#include <string>
#include <vector>

// The raw baseline of an import: the rows the program's import writes for the same records,
// through the SQLite C API alone, in one transaction with prepared statements, WAL and
// synchronous=FULL; each new program's description file as one plain write, never synced; and,
// unless told otherwise, the store's kept sums brought up to date in the same transaction with
// the program's own set-based statements, so that the store it leaves is as correct as the
// program's.
namespace RawImport {

using Record = std::vector<std::string>; // the report's 21 cells, in the report's bytes
using Records = std::vector<Record>;

// The records of a report file without quotes or commas inside its cells (as the benchmark
// writes them): the header line skipped, CR LF or LF line ends.
Records ReadReport(const std::string& path);

// Returns an error text, empty on success. keepSums false writes the rows alone (the sums left wrong).
std::string Run(const std::string& programFolder, const std::string& reportDate, const Records& records,
                bool keepSums = true);

} // namespace RawImport
