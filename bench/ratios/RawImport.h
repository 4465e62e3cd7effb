#pragma once

#include <string>
#include <vector>

// The raw baseline of an import: the rows the program's import writes for the same records,
// through the SQLite C API alone, in one transaction with prepared statements, WAL and
// synchronous=FULL; each new program's description file as one plain write, never synced.
namespace RawImport {

using Record = std::vector<std::string>; // the report's 21 cells, in the report's bytes
using Records = std::vector<Record>;

// The records of a report file without quotes or commas inside its cells (as the benchmark
// writes them): the header line skipped, CR LF or LF line ends.
Records ReadReport(const std::string& path);

// Returns an error text, empty on success.
std::string Run(const std::string& programFolder, const std::string& reportDate, const Records& records);

} // namespace RawImport
