#include "import/ReportFile.h"
#include "import/ReportImporter.h"
#include "reports/MonthViews.h"
#include "reports/PeriodList.h"
#include "reports/TotalsViews.h"
#include "services/AllServicesView.h"
#include "support/TempProgramFolder.h"

#include <QMap>
#include <gtest/gtest.h>

// 全サービスの売上 says for A8 what the report window says, whatever the imports left: two
// earlier-months periods (the first import, and one after a gap), a report imported out of order
// and a program renamed.
namespace {

void ImportAs(StoreDb& store, const TempProgramFolder& home, const char* file, const char* date) {
    const ReportFile::Loaded loaded = ReportFile::Load(QStringLiteral(PERUKION_GOLDEN_DIR "/") + file);
    ASSERT_FALSE(loaded.Message) << loaded.Message->toStdString();
    const ReportImporter::Result result =
        ReportImporter(store, home.Path()).Run(QString::fromLatin1(date), loaded.Rows.Records);
    ASSERT_EQ(result.Kind, ReportImporter::Outcome::Completed) << file << " as " << date;
}

TEST(AllServicesEquality, EveryA8PeriodIsTheReportWindowsFigure) {
    TempProgramFolder home;
    const auto store = home.OpenStore();
    ASSERT_NO_FATAL_FAILURE(ImportAs(*store, home, "report-2004-12-28.csv", "2004/12/28"));
    ASSERT_NO_FATAL_FAILURE(ImportAs(*store, home, "report-2005-01-17.csv", "2005/01/17"));
    ASSERT_NO_FATAL_FAILURE(ImportAs(*store, home, "report-2005-02-03.csv", "2005/02/03"));
    // After a gap of months the next report opens an earlier-months period of its own.
    ASSERT_NO_FATAL_FAILURE(ImportAs(*store, home, "report-2005-01-18.csv", "2005/06/20"));
    // An older report imported afterwards, as --force allows.
    ASSERT_NO_FATAL_FAILURE(ImportAs(*store, home, "report-2005-01-18.csv", "2005/01/18"));
    store->Run(QStringLiteral("UPDATE TProgramMaster SET ProName = '新しい名前' WHERE ProID = 'p0001'"));

    // The report window: each period's total, and each month's newest day.
    QMap<QString, std::int64_t> confirmed;
    const ReportGrid months = ReportViews::BuildMonthTotalsView(*store);
    for (int row = 1; row < months.RowCount(); ++row) {
        if (row != months.TotalRow())
            confirmed.insert(months.Text(row, 0), *months.Whole(row, 1));
    }
    QStringList earlier;
    for (const QString& name : confirmed.keys()) {
        if (name.endsWith(QStringLiteral("以前")))
            earlier << name;
    }
    ASSERT_EQ(earlier, (QStringList{"2004年10月以前", "2005年04月以前"}));

    const AllServicesTable table = AllServicesView::Build(*store, false);
    const ReportGrid& grid = table.Grid;
    ASSERT_EQ(grid.Text(0, 1), QStringLiteral("A8ネット 確定"));
    ASSERT_EQ(grid.Text(0, 2), QStringLiteral("A8ネット 未確定"));
    QMap<QString, std::int64_t> years;
    QMap<QString, std::int64_t> shownYears;
    std::int64_t everything = 0;
    QStringList seen;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString label = grid.Text(row, 0);
        const std::int64_t a8 = grid.Whole(row, 1).value_or(-1);
        if (label.endsWith(QStringLiteral("年 合計"))) {
            shownYears.insert(label.left(4), a8);
            continue;
        }
        const QString name = label.endsWith(QStringLiteral("（複数月）")) ? label.chopped(5) : label;
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(confirmed.contains(name));
        seen << name;
        EXPECT_EQ(a8, confirmed.value(name));
        everything += a8;
        // Pending: what the month's newest report said.
        const QString month = table.RowPeriods.at(static_cast<std::size_t>(row));
        if (!month.isEmpty()) {
            const ReportGrid days = ReportViews::BuildMonthByDayView(*store, PeriodList::MonthPattern(month));
            const std::int64_t pending = days.RowCount() > 1 ? *days.Whole(days.RowCount() - 1, 3) : 0;
            EXPECT_EQ(grid.Whole(row, 2), pending);
            years[month.left(4)] += a8;
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, confirmed.keys()) << "every period in a row of its own";
    EXPECT_EQ(everything, *months.Whole(months.TotalRow(), 1));
    // A later earlier-months period counts in its year; the oldest, before the first report, in none.
    EXPECT_EQ(shownYears, years);
    EXPECT_EQ(years.value(QStringLiteral("2005")), confirmed.value(QStringLiteral("2005年01月")) +
                                                       confirmed.value(QStringLiteral("2005年02月")) +
                                                       confirmed.value(QStringLiteral("2005年04月以前")) +
                                                       confirmed.value(QStringLiteral("2005年05月")) +
                                                       confirmed.value(QStringLiteral("2005年06月")));
    EXPECT_TRUE(grid.Text(grid.RowCount() - 1, 0).startsWith(QStringLiteral("2004年10月以前")));
}

} // namespace
