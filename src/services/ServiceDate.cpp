/*
 * Reads a report's date text by one of four fixed formats, which Parse accepts only if Formats
 * lists them. The format is not interpreted letter by letter: its first letter gives the field
 * order, and its separator tells where to split.
 */
#include "services/ServiceDate.h"

namespace ServiceDate {

QStringList Formats() {
    return {QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("M-d-yyyy"),
            QStringLiteral("M/d/yyyy")};
}

std::optional<QDate> Parse(const QString& text, const QString& format) {
    const QStringView trimmed = QStringView(text).trimmed();
    qsizetype end = 0;
    // Cuts off a time: "2024/1/5 10:30" and "2024-01-05T10:30" both leave just the date.
    while (end < trimmed.size() && trimmed[end] != u' ' && trimmed[end] != u'T')
        ++end;
    const QStringView date = trimmed.left(end);
    const bool yearFirst = format.startsWith(u'y');
    const QChar separator = format.contains(u'-') ? u'-' : u'/';
    const QList<QStringView> parts = date.split(separator);
    static const QStringList formats = Formats();
    if (!formats.contains(format) || parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts.at(i);
        const bool isYear = yearFirst ? i == 0 : i == 2;
        if (part.isEmpty() || part.size() > (isYear ? 4 : 2) || (isYear && part.size() != 4))
            return std::nullopt;
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        // toInt alone would accept a sign, as in "2024/+1/5".
        if (!ok || part.front() == u'+' || part.front() == u'-')
            return std::nullopt;
    }
    const QDate parsed =
        yearFirst ? QDate(numbers[0], numbers[1], numbers[2]) : QDate(numbers[2], numbers[0], numbers[1]);
    // 2024/2/30 passes the checks above and fails here.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace ServiceDate
