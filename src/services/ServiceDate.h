#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The date formats a mapping can name. Each reads with or without zero padding (2024/1/5) and
// with or without a time after the date.
namespace ServiceDate {

QStringList Formats(); // "yyyy/MM/dd", "yyyy-MM-dd", "M-d-yyyy", "M/d/yyyy"
std::optional<QDate> Parse(const QString& text, const QString& format);

} // namespace ServiceDate
