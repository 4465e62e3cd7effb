#include "reports/ReportFormats.h"

#include <limits>
#include <optional>

namespace ReportFormats {

namespace {

// Hundredths of a percent, rounded half away from zero on the exact quotient, so that a rate
// such as 1/32 reads 3.13% whatever the binary form of a double would give. Empty for counts too
// large for that product, which are left to double arithmetic. Both counts are above zero.
std::optional<std::int64_t> ExactHundredths(std::int64_t clicks, std::int64_t impressions) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    if (clicks > largest / 40000 || impressions > largest / 2)
        return std::nullopt;
    return (clicks * 20000 + impressions) / (impressions * 2);
}

double QuotientPercent(std::int64_t clicks, std::int64_t impressions) {
    return static_cast<double>(clicks) / static_cast<double>(impressions) * 100.0;
}

} // namespace

QString Money(std::int64_t yen) {
    // Through the unsigned magnitude, so that the most negative value has one too.
    std::uint64_t magnitude = yen < 0 ? 0 - static_cast<std::uint64_t>(yen) : static_cast<std::uint64_t>(yen);
    QString digits = QString::number(magnitude);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return yen < 0 ? u'-' + digits : digits;
}

QString ClickRate(std::int64_t clicks, std::int64_t impressions) {
    if (clicks <= 0 || impressions <= 0)
        return QStringLiteral("0.00%");
    if (const auto hundredths = ExactHundredths(clicks, impressions))
        return QStringLiteral("%1.%2%")
            .arg(*hundredths / 100)
            .arg(*hundredths % 100, 2, 10, QLatin1Char('0'));
    return QString::number(QuotientPercent(clicks, impressions), 'f', 2) + u'%';
}

double ClickRatePercent(std::int64_t clicks, std::int64_t impressions) {
    if (clicks <= 0 || impressions <= 0)
        return 0.0;
    if (const auto hundredths = ExactHundredths(clicks, impressions))
        return static_cast<double>(*hundredths) / 100.0;
    return QuotientPercent(clicks, impressions);
}

} // namespace ReportFormats
