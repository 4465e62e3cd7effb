#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The values of one report record as the import uses them.
namespace ReportCells {

// Trimmed of the half-width spaces that pad the report's values, "<br>" as CR LF, "<b>" and
// "</b>" removed, trimmed again; an empty figure or state cell (columns 11 to 21) becomes "0".
// Never a null string, so that an empty cell is stored as empty text.
QString CleanValue(const QString& raw, int column);
// The 21 cleaned values, index 0 holding column 1; missing cells count as empty.
QStringList CleanRecord(const QStringList& cells);
// A whole number with an optional sign and optional thousands separators ("-1,234"),
// within the 32-bit range the store keeps.
std::optional<std::int32_t> ParseWholeNumber(const QString& text);

} // namespace ReportCells
