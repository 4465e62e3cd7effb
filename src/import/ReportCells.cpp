#include "import/ReportCells.h"

#include "import/A8ReportFormat.h"
#include "platform/HalfWidthSpaces.h"

#include <limits>

namespace ReportCells {

QString CleanValue(const QString& raw, int column) {
    QString value = HalfWidthSpaces::Trim(raw);
    // Most cells hold no tag at all; only those are searched and trimmed again.
    if (value.contains(u'<')) {
        value.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
        value.remove(QStringLiteral("<b>"));
        value.remove(QStringLiteral("</b>"));
        value = HalfWidthSpaces::Trim(value);
    }
    if (column >= A8ReportFormat::FirstFigureColumn && value.isEmpty())
        value = QStringLiteral("0");
    // Qt's SQL binds a null string as NULL: an empty cell is empty text, as one space is.
    if (value.isNull())
        value = QStringLiteral("");
    return value;
}

QStringList CleanRecord(const QStringList& cells) {
    QStringList values;
    values.reserve(A8ReportFormat::ColumnCount);
    for (int column = 1; column <= A8ReportFormat::ColumnCount; ++column)
        values.append(CleanValue(column <= cells.size() ? cells.at(column - 1) : QString(), column));
    return values;
}

std::optional<std::int32_t> ParseWholeNumber(const QString& text) {
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == u'+' || text.at(pos) == u'-')) {
        negative = text.at(pos) == u'-';
        ++pos;
    }
    // Digits in groups: the first of one to three digits when separators follow, then ",ddd".
    std::int64_t value = 0;
    int digitsInGroup = 0;
    int groups = 0;
    bool separated = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        if (c == u',') {
            if (digitsInGroup == 0 || (groups == 0 && digitsInGroup > 3) ||
                (groups > 0 && digitsInGroup != 3))
                return std::nullopt;
            separated = true;
            ++groups;
            digitsInGroup = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
        ++digitsInGroup;
    }
    if (digitsInGroup == 0 || (separated && digitsInGroup != 3))
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace ReportCells
