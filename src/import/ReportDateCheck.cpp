/*
 * Reduces typed text to half-width characters, matches its shape, builds a calendar date from the
 * parts and holds that against both bounds; each failure yields the same refusal sentence.
 */
#include "import/ReportDateCheck.h"

#include <QRegularExpression>

namespace ReportDateCheck {

namespace {

const QDate Earliest(2000, 1, 1);
const QString Format = QStringLiteral("yyyy/MM/dd");

// Full-width digits and slash, as a Japanese input method may give them, read as ASCII.
QString HalfWidth(const QString& text) {
    QString result = text.trimmed();
    for (QChar& c : result) {
        if (c >= QChar(0xFF10) && c <= QChar(0xFF19))
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == QChar(0xFF0F))
            c = u'/';
    }
    return result;
}

} // namespace

Checked Check(const QString& text, const QDate& today) {
    const QString refusal =
        QStringLiteral("日付は yyyy/mm/dd の形で、%1 から今日（%2）までの実在する日を入力してください。")
            .arg(Earliest.toString(Format), today.toString(Format));
    // Without Qt's Unicode property option \d matches ASCII digits only, so HalfWidth has to run
    // first.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(HalfWidth(text));
    if (!match.hasMatch())
        return {std::nullopt, refusal};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid() || date < Earliest || date > today)
        return {std::nullopt, refusal};
    // Written back from the date, not the text: "2024/2/5" returns as "2024/02/05", one spelling
    // per day.
    return {date.toString(Format), QString()};
}

} // namespace ReportDateCheck
