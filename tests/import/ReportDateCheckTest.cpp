/*
 * Checks typed report dates against a fixed current day, so the results do not depend on when the
 * test runs. Each row pairs an input with its normalized date, or with a null string where the
 * input must be refused.
 */
#include "import/ReportDateCheck.h"

#include <gtest/gtest.h>

TEST(ReportDateCheck, TakesRealDatesFrom2000ToTodayOnly) {
    // The upper bound is inclusive: with this day 2026/12/22 passes and 2026/12/23 does not.
    const QDate today(2026, 12, 22);
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("2005/01/17"), QStringLiteral("2005/01/17")},
        {QStringLiteral(" 2005/1/7 "), QStringLiteral("2005/01/07")},
        {QStringLiteral("２００５／０１／１７"), QStringLiteral("2005/01/17")},
        {QStringLiteral("2000/01/01"), QStringLiteral("2000/01/01")},
        {QStringLiteral("2026/12/22"), QStringLiteral("2026/12/22")},
        {QStringLiteral("2004/02/29"), QStringLiteral("2004/02/29")},
        {QStringLiteral("1999/12/31"), QString()},
        {QStringLiteral("2026/12/23"), QString()},
        {QStringLiteral("2005/02/29"), QString()},
        {QStringLiteral("2005/13/01"), QString()},
        {QStringLiteral("2005-01-17"), QString()},
        {QStringLiteral("05/01/17"), QString()},
        {QStringLiteral("2005/01/17 05:00"), QString()},
        {QString(), QString()},
    };
    for (const auto& [typed, date] : cases) {
        SCOPED_TRACE(typed.toStdString());
        const ReportDateCheck::Checked checked = ReportDateCheck::Check(typed, today);
        EXPECT_EQ(checked.Date.value_or(QString()), date);
        // A message must appear exactly when no date is expected, so a refusal is never silent and
        // a good date never complains.
        EXPECT_EQ(checked.Message.isEmpty(), !date.isEmpty());
    }
    // The text names the day passed in, not the system clock's.
    EXPECT_EQ(
        ReportDateCheck::Check(QStringLiteral("2027/01/01"), today).Message,
        QStringLiteral(
            "日付は yyyy/mm/dd の形で、2000/01/01 から今日（2026/12/22）までの実在する日を入力してくださ"
            "い。"));
}
