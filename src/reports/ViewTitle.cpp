#include "reports/ViewTitle.h"

#include <QRegularExpression>

namespace ViewTitle {

QString For(const QString& periodItemText, const QString& dayItemText) {
    // A month item is its name, spaces and its six-digit YMID; the two fixed items are names alone.
    static const QRegularExpression monthItem(QStringLiteral("^(.*\\S)\\s+[0-9]{6}$"));
    const QRegularExpressionMatch month = monthItem.match(periodItemText);
    const QString period = month.hasMatch() ? month.captured(1) : periodItemText.trimmed();
    const QString day = dayItemText.trimmed();
    return day.isEmpty() ? period : period + u' ' + day;
}

} // namespace ViewTitle
