#pragma once

#include <QString>

// What names a view of the report window, from its two selections: "月ごとの合計",
// "2005年01月 この月の合計", "2005年01月 2005/01/17".
namespace ViewTitle {

QString For(const QString& periodItemText, const QString& dayItemText);

} // namespace ViewTitle
