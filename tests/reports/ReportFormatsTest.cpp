/*
 * Pins down how amounts and click rates are written, using tables of inputs and exact texts. The
 * last test ties the numeric rate to the written one, so that the two cannot drift apart.
 */
#include "reports/ReportFormats.h"

#include <gtest/gtest.h>
#include <limits>

// -999 guards against a separator right after the sign. 4294967296 is 2^32, too large for 32 bits,
// and the smallest 64-bit value has no positive counterpart in its type, so simply negating it
// would overflow.
TEST(ReportFormats, MoneyHasThousandsSeparatorsAndAMinusSign) {
    const struct {
        std::int64_t Yen;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {-1234567, "-1,234,567"},
        {-999, "-999"},
        {2147483647, "2,147,483,647"},
        {4294967296, "4,294,967,296"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportFormats::Money(c.Yen), QString::fromLatin1(c.Text)) << c.Yen;
}

// The rate is clicks * 100 / impressions, and zero unless both counts are positive. It may exceed
// 100: 5 / 2 gives 250.00%. The largest count ends in 800, not 700, because as a double it becomes
// 2^63.
TEST(ReportFormats, ClickRateHasTwoDecimalsAndIsZeroWithoutBothCounts) {
    const struct {
        std::int64_t Clicks;
        std::int64_t Impressions;
        const char* Text;
    } cases[] = {
        {3, 400, "0.75%"},     {1, 3, "33.33%"},
        {2, 3, "66.67%"},      {5, 2, "250.00%"},
        {12, 0, "0.00%"},      {0, 500, "0.00%"},
        {-1, 500, "0.00%"},    {4, -5, "0.00%"},
        {1, 32, "3.13%"},    // 3.125 rounds away from zero
        {1, 20000, "0.01%"}, // 0.005 too
        {1, 1000000, "0.00%"}, {std::numeric_limits<std::int64_t>::max(), 1, "922337203685477580800.00%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportFormats::ClickRate(c.Clicks, c.Impressions), QString::fromLatin1(c.Text))
            << c.Clicks << "/" << c.Impressions;
}

TEST(ReportFormats, ClickRatePercentIsTheNumberTheTextShows) {
    const struct {
        std::int64_t Clicks;
        std::int64_t Impressions;
    } cases[] = {{3, 400},
                 {1, 3},
                 {2, 3},
                 {5, 2},
                 {12, 0},
                 {0, 500},
                 {1, 32},
                 {1, 20000},
                 {1, 1000000},
                 {std::numeric_limits<std::int64_t>::max(), 1},
                 {std::numeric_limits<std::int64_t>::max(), 3}};
    for (const auto& c : cases) {
        const QString text = ReportFormats::ClickRate(c.Clicks, c.Impressions);
        // Formatting the number to two decimals must give the same digits as the text, also for
        // ties such as 1 / 32, which reads 3.13.
        EXPECT_EQ(QString::number(ReportFormats::ClickRatePercent(c.Clicks, c.Impressions), 'f', 2) + u'%',
                  text)
            << c.Clicks << "/" << c.Impressions;
    }
}
