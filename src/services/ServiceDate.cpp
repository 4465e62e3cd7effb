#include "services/ServiceDate.h"

#include <QRegularExpression>

namespace ServiceDate {

QStringList Formats() {
    return {QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("M-d-yyyy"),
            QStringLiteral("M/d/yyyy")};
}

std::optional<QDate> Parse(const QString& text, const QString& format) {
    const QString date = text.trimmed().section(QRegularExpression(QStringLiteral("[ T]")), 0, 0);
    const bool yearFirst = format.startsWith(u'y');
    const QChar separator = format.contains(u'-') ? u'-' : u'/';
    const QStringList parts = date.split(separator);
    if (!Formats().contains(format) || parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts.at(i);
        const bool isYear = yearFirst ? i == 0 : i == 2;
        if (part.isEmpty() || part.size() > (isYear ? 4 : 2) || (isYear && part.size() != 4))
            return std::nullopt;
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        if (!ok || part.front() == u'+' || part.front() == u'-')
            return std::nullopt;
    }
    const QDate parsed =
        yearFirst ? QDate(numbers[0], numbers[1], numbers[2]) : QDate(numbers[2], numbers[0], numbers[1]);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace ServiceDate
