#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Amounts as the services write them: "¥1,234", "￥1,234", "\1,234" (code page 932's yen sign
// decodes to a backslash), "1,234円", "-500", "△500", "▲500", "(500)", "12.34" for a currency
// with cents. Kept in the currency's smallest unit, never rounded.
namespace ServiceAmount {

// Digits after the decimal point of a currency: 0 for the yen, 2 for the others it knows.
int MinorDigits(const QString& currency);
std::optional<std::int64_t> Parse(const QString& text, const QString& currency);
// The amount as the grids show it: "#,##0" for the yen, "#,##0.00" for a currency with cents.
QString Format(std::int64_t minorUnits, const QString& currency);

} // namespace ServiceAmount
