#include "PdfText.h"
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

ToolRun PrintTool(const TempProgramFolder& home, const QStringList& arguments) {
    return RunCli(QStringList{QStringLiteral("--home"), home.Path(), QStringLiteral("print")} + arguments);
}

// Sixty periods from January 2001: the month totals view then has 61 data rows.
void AddPeriods(StoreDb& store) {
    for (int index = 0; index < 60; ++index) {
        const int year = 2001 + index / 12;
        const int month = index % 12 + 1;
        store.Run(QStringLiteral("INSERT INTO TYMMaster (YMID, YMName) VALUES (?, ?)"),
                  {QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0')),
                   QStringLiteral("%1年%2月").arg(year).arg(month, 2, 10, QLatin1Char('0'))});
    }
}

} // namespace

TEST(PrintCommand, PrintsEveryPageOfAViewToPdf) {
    TempProgramFolder home;
    AddPeriods(*home.OpenStore());

    const QString portrait = home.File(QStringLiteral("months.pdf"));
    ToolRun run = PrintTool(home, {QStringLiteral("months"), QStringLiteral("--pdf"), portrait});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QStringList pages = PdfPageTexts(portrait); // 50 rows a page on A4 portrait
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("月ごとの合計")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("これまでの累計")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("(2 / 2ページ)")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("2005年12月")));

    const QString landscape = home.File(QStringLiteral("months-b5.pdf"));
    run = PrintTool(home,
                    {QStringLiteral("months"), QStringLiteral("--paper"), QStringLiteral("B5"),
                     QStringLiteral("--orientation"), QStringLiteral("landscape"), QStringLiteral("--font"),
                     QStringLiteral("ＭＳ ゴシック"), QStringLiteral("--pdf"), landscape});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    pages = PdfPageTexts(landscape); // 29 rows a page on B5 landscape
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("(3 / 3ページ)")));

    // A month without dates has no data rows: no page, and no file.
    const QString empty = home.File(QStringLiteral("days.pdf"));
    run = PrintTool(home,
                    {QStringLiteral("month-days"), QStringLiteral("200501"), QStringLiteral("--pdf"), empty});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(empty));
}

TEST(PrintCommand, RefusesWhatItCannotPrint) {
    TempProgramFolder home;
    const QString pdf = home.File(QStringLiteral("x.pdf"));
    const std::vector<QStringList> refused{
        {QStringLiteral("months")},
        {QStringLiteral("months"), QStringLiteral("--paper"), QStringLiteral("A3"), QStringLiteral("--pdf"),
         pdf},
        {QStringLiteral("months"), QStringLiteral("--orientation"), QStringLiteral("up"),
         QStringLiteral("--pdf"), pdf},
        {QStringLiteral("weeks"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("day"), QStringLiteral("17/01/2005"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("month-days"), QStringLiteral("209901"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("months"), QStringLiteral("--pdf"), home.File(QStringLiteral("no/folder/x.pdf"))},
    };
    for (const QStringList& arguments : refused) {
        const ToolRun run = PrintTool(home, arguments);
        EXPECT_EQ(run.ExitCode, 1) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(run.Err.isEmpty()) << arguments.join(u' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}
