#include "reports/GoldenStore.h"
#include "reports/MonthViews.h"
#include "reports/PeriodList.h"
#include "reports/ReportGridTsv.h"
#include "reports/TotalsViews.h"
#include "support/CliTool.h"

#include <gtest/gtest.h>

namespace {

QString Lines(const QStringList& items) {
    QString text;
    for (const QString& item : items)
        text += item + u'\n';
    return text;
}

struct GoldenView {
    const char* Reference;
    QStringList CliArguments;
};

// Every view of the golden store, with the perukion-cli view arguments that print it.
const GoldenView GoldenViews[] = {
    {"periods.txt", {"periods"}},
    {"dates-200501.txt", {"dates", "200501"}},
    {"months.tsv", {"months"}},
    {"programs.tsv", {"programs"}},
    {"month-days-200501.tsv", {"month-days", "200501"}},
    {"month-programs-200501.tsv", {"month-programs", "200501"}},
    {"day-20050117.tsv", {"day", "2005/01/17"}},
    {"day-20050118.tsv", {"day", "2005/01/18"}},
};

class GoldenViewsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(GoldenStore::Import(Home)); }

    QString Build(const QStringList& view) {
        using namespace ReportViews;
        auto store = Home.OpenStore();
        const QString kind = view.first();
        const QString argument = view.value(1);
        if (kind == "periods")
            return Lines(PeriodList::Items(*store));
        if (kind == "dates")
            return Lines(PeriodList::MonthDates(*store, PeriodList::MonthPattern(argument)));
        if (kind == "months")
            return ReportGridTsv::Write(BuildMonthTotalsView(*store));
        if (kind == "programs")
            return ReportGridTsv::Write(BuildProgramTotalsView(*store));
        if (kind == "month-days")
            return ReportGridTsv::Write(BuildMonthByDayView(*store, PeriodList::MonthPattern(argument)));
        if (kind == "month-programs")
            return ReportGridTsv::Write(
                BuildMonthByProgramView(*store, PeriodList::MonthPattern(argument), 13500));
        return ReportGridTsv::Write(BuildDayByProgramView(*store, argument, 13500));
    }

    TempProgramFolder Home;
};

} // namespace

TEST_F(GoldenViewsTest, EveryViewOfTheImportedReportsMatchesItsReference) {
    for (const GoldenView& view : GoldenViews) {
        SCOPED_TRACE(view.Reference);
        GoldenStore::ExpectMatches(QString::fromLatin1(view.Reference), Build(view.CliArguments));
    }
}

TEST_F(GoldenViewsTest, TheCommandLineToolPrintsTheSameViews) {
    for (const GoldenView& view : GoldenViews) {
        SCOPED_TRACE(view.Reference);
        const ToolRun run = RunCli(QStringList{"--home", Home.Path(), "view"} + view.CliArguments);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        GoldenStore::ExpectMatches(QString::fromLatin1(view.Reference), run.Out);
    }
}

TEST(ViewCommand, RefusesWhatItCannotShow) {
    TempProgramFolder home;
    TempProgramFolder noStore(false);
    const struct {
        const TempProgramFolder& Home;
        QStringList Arguments;
        const char* Says;
    } cases[] = {
        {home, {}, "使い方"},
        {home, {"weeks"}, "使い方"},
        {home, {"months", "200501"}, "使い方"},
        {home, {"dates"}, "使い方"},
        {home, {"month-days", "2005-01"}, "使い方"},
        {home, {"month-programs", "20051"}, "使い方"},
        {home, {"day", "2005/1/17"}, "使い方"},
        {home, {"day", "2005/01/17'--"}, "使い方"},
        {noStore, {"months"}, "データ保管用ファイルが見つかりません"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunCli(QStringList{"--home", c.Home.Path(), "view"} + c.Arguments);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 1) << c.Arguments.join(' ').toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Says))) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
}
