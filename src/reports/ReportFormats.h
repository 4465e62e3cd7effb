#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

// How the report views write their figures, and the colours they paint.
namespace ReportFormats {

inline const QColor EvenRowShade{192, 192, 192};
inline const QColor TotalRowYellow{255, 255, 0};

// Whole yen with thousands separators and a leading minus sign: "#,##0".
QString Money(std::int64_t yen);
// Clicks per impression as a percentage with two decimals, "0.00%"; "0.00%" when either count
// is 0 or less.
QString ClickRate(std::int64_t clicks, std::int64_t impressions);
// The same rate as the number that ClickRate's text shows: 3.13 for "3.13%".
double ClickRatePercent(std::int64_t clicks, std::int64_t impressions);

} // namespace ReportFormats
