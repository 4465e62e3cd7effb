/*
 * Finds the label in a page's text, cuts out the characters after it and normalises them to a
 * yyyy/MM/dd date.
 */
#include "import/A8ReportDate.h"

#include <QDate>
#include <QRegularExpression>

namespace A8ReportDate {

QString Label() {
    return QStringLiteral("レポート最終更新日：");
}

Found Read(const QString& pageText) {
    Found found;
    const qsizetype at = pageText.indexOf(Label());
    if (at < 0)
        return found;
    found.HasLabel = true;
    found.Excerpt = pageText.mid(at, Label().size() + 18);
    // Eleven characters just hold the longest form, such as 2024年12月31日.
    found.DateText = found.Excerpt.mid(Label().size(), 11);
    found.Date = ParseDate(found.DateText);
    return found;
}

std::optional<QString> ParseDate(const QString& text) {
    // The closing lookahead refuses a longer number: 2024/1/123 fails instead of reading as day
    // 12.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})(?:[/-](\\d{1,2})[/-](\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日?)(?!\\d)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool slashed = match.capturedLength(2) > 0;
    const QDate date(match.captured(1).toInt(), match.captured(slashed ? 2 : 4).toInt(),
                     match.captured(slashed ? 3 : 5).toInt());
    // 2024/02/30 fits the pattern but is no real day, so it ends here.
    if (!date.isValid())
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace A8ReportDate
