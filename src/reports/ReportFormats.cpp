#include "reports/ReportFormats.h"

#include <iterator>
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

// The digits of a number written backwards from end, every third followed (to its left) by a
// comma when asked; returns where they begin. A view writes tens of thousands of figures, so each
// text is made with one allocation.
char16_t* DigitsBefore(char16_t* end, std::uint64_t value, bool grouped) {
    int written = 0;
    do {
        if (grouped && written > 0 && written % 3 == 0)
            *--end = u',';
        *--end = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
        ++written;
    } while (value != 0);
    return end;
}

} // namespace

QString Money(std::int64_t yen) {
    // Through the unsigned magnitude, so that the most negative value has one too.
    const std::uint64_t magnitude =
        yen < 0 ? 0 - static_cast<std::uint64_t>(yen) : static_cast<std::uint64_t>(yen);
    char16_t text[32];
    char16_t* const end = text + std::size(text);
    char16_t* begin = DigitsBefore(end, magnitude, true);
    if (yen < 0)
        *--begin = u'-';
    return QString(reinterpret_cast<const QChar*>(begin), end - begin);
}

QString ClickRate(std::int64_t clicks, std::int64_t impressions) {
    if (clicks <= 0 || impressions <= 0)
        return QStringLiteral("0.00%");
    if (const auto hundredths = ExactHundredths(clicks, impressions)) {
        const auto value = static_cast<std::uint64_t>(*hundredths);
        char16_t text[32];
        char16_t* const end = text + std::size(text);
        char16_t* begin = end;
        *--begin = u'%';
        *--begin = static_cast<char16_t>(u'0' + value % 10);
        *--begin = static_cast<char16_t>(u'0' + value / 10 % 10);
        *--begin = u'.';
        begin = DigitsBefore(begin, value / 100, false);
        return QString(reinterpret_cast<const QChar*>(begin), end - begin);
    }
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
