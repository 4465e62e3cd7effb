/*
 * Converts between the amount text of reports and integers in minor units, so sums need no
 * floating point. MinorDigits sets the scale for both directions, which must agree: "12.34" in USD
 * is 1234, while "1,234" in JPY is 1234 as well.
 */
#include "services/ServiceAmount.h"

#include <QRegularExpression>

namespace ServiceAmount {

int MinorDigits(const QString& currency) {
    return currency == QStringLiteral("JPY") || currency == QStringLiteral("KRW") ? 0 : 2;
}

// Returns nullopt for text that is no amount, including empty text, so it can't be mistaken for
// zero.
std::optional<std::int64_t> Parse(const QString& text, const QString& currency) {
    QString value = text.trimmed();
    bool negative = false;
    if (value.startsWith(u'(') && value.endsWith(u')')) {
        negative = true;
        value = value.mid(1, value.size() - 2).trimmed();
    }
    static const QString signs[] = {QStringLiteral("△"), QStringLiteral("▲"), QStringLiteral("-"),
                                    QStringLiteral("−"), QStringLiteral("－")};
    for (const QString& sign : signs) {
        if (value.startsWith(sign)) {
            // Brackets already mean negative, so "(-5)" is refused rather than read as 5.
            if (negative)
                return std::nullopt;
            negative = true;
            value = value.mid(sign.size()).trimmed();
            break;
        }
    }
    for (const QString& mark : {QStringLiteral("¥"), QStringLiteral("￥"), QStringLiteral("\\"),
                                QStringLiteral("$"), QStringLiteral("US$")}) {
        if (value.startsWith(mark)) {
            value = value.mid(mark.size()).trimmed();
            break;
        }
    }
    if (value.endsWith(QStringLiteral("円")))
        value.chop(1);
    value = value.trimmed();
    // Thousands separators only between groups of three, so "1,23" is no amount.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,3}(?:,\\d{3})*|\\d+)(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch match = shape.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    const int digits = MinorDigits(currency);
    const QString fraction = match.captured(2);
    // Extra decimals are refused, not rounded: "100.00" is no JPY amount.
    if (fraction.size() > digits)
        return std::nullopt;
    QString whole = match.captured(1);
    whole.remove(u',');
    bool ok = false;
    // The fraction is padded to full width before joining, so "1.5" in USD becomes "150".
    const qint64 units = (whole + fraction.leftJustified(digits, u'0')).toLongLong(&ok);
    // Far beyond any result, and well inside 64 bits for every sum of them.
    if (!ok || units > 1'000'000'000'000'000LL)
        return std::nullopt;
    return negative ? -units : units;
}

QString Format(std::int64_t minorUnits, const QString& currency) {
    const int digits = MinorDigits(currency);
    const bool negative = minorUnits < 0;
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(minorUnits) : minorUnits;
    std::uint64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    QString whole = QString::number(magnitude / scale);
    // Commas go in from the right, before the sign is added, so the sign never counts as a digit.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    QString text = negative ? u'-' + whole : whole;
    if (digits > 0)
        text += u'.' + QString::number(magnitude % scale).rightJustified(digits, u'0');
    return text;
}

} // namespace ServiceAmount
