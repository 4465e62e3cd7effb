/*
 * Imports a report of two programs into a temporary program folder, then runs the command line
 * tool in-process on that folder and compares exit code, output and errors. The runs share one
 * store, so their order matters: a mark set by one run decides what the next one lists. The ini
 * file is written last, so the earlier runs use the default rules.
 */
#include "import/ReportSamples.h"

#include "cli/CliDispatch.h"
#include "import/A8ReportFormat.h"
#include "import/RecordedImport.h"
#include "store/StoreDb.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace A8ReportFormat;
using ReportSamples::Record;

namespace {

struct Output {
    int Code = -1;
    QString Out;
    QString Err;
};

// Puts --home before the arguments, so each run works on the test's own folder.
Output RunTool(const TempProgramFolder& home, const QStringList& arguments) {
    Output output;
    QTextStream out(&output.Out);
    QTextStream err(&output.Err);
    output.Code = CliDispatch::Run(QStringList{QStringLiteral("--home"), home.Path()} + arguments,
                                   QCoreApplication::applicationDirPath(), out, err);
    out.flush();
    err.flush();
    return output;
}

TEST(EndingsCommand, ViewsTheEndingsAndMarksThemSeen) {
    TempProgramFolder home;
    {
        // The inner block ends this connection before the tool first runs.
        const std::unique_ptr<StoreDb> store = home.OpenStore();
        // The first record names no program; Record fills in p1 and プログラム一, as the expected rows
        // show.
        const QList<QStringList> report{
            Record({{EndDate, QStringLiteral("2005/01/20")}, {SalesYesterday, QStringLiteral("1200")}}),
            Record({{ProgramId, QStringLiteral("p2")},
                    {ProgramName, QStringLiteral("プログラム二")},
                    {EndDate, QStringLiteral("2005/01/12")}}),
        };
        ASSERT_EQ(RecordedImport(*store, home.Path(), 31)
                      .Run(QStringLiteral("2005/01/10"), {QStringLiteral("r.csv"), QStringLiteral("h")},
                           ReportSamples::Rows(report))
                      .Kind,
                  ReportImporter::Outcome::Completed);
    }
    // The ends lie 10 and 2 days after the report date. p1 comes first though p2 ends sooner, and
    // p2, without sales, has a blank cell.
    const QString both = QStringLiteral("広告名\tお知らせ\t売上(90日)\t\n"
                                        "プログラム一\t2005/01/20 に終了します\t1,200\tp1\n"
                                        "プログラム二\t2005/01/12 に終了します\t\tp2\n");
    Output run = RunTool(home, {QStringLiteral("view"), QStringLiteral("endings")});
    EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, both);

    struct Case {
        QStringList Arguments;
        int Code;
        QString Out;
        QString Err;
    };
    // The two refused commands mark nothing. Marking p2 hides it from the plain view but not from
    // --all, so the later "seen --all" finds just p1 left and counts 1件.
    const Case cases[] = {
        {{"endings", "seen", "p9"}, 1, "", "その広告の終了・変更のお知らせはありません: p9\n"},
        {{"endings", "seen"}, 1, "", "使い方: perukion-cli [--home DIR] endings seen PROID|--all\n"},
        {{"endings", "seen", "p2"}, 0, "確認済みにしました: 1件\n", ""},
        {{"view", "endings"},
         0,
         "広告名\tお知らせ\t売上(90日)\t\nプログラム一\t2005/01/20 に終了します\t1,200\tp1\n",
         ""},
        {{"view", "endings", "--all"}, 0, both, ""},
        {{"endings", "seen", "--all"}, 0, "確認済みにしました: 1件\n", ""},
        // Every row marked: a header only, with the key's column named as in every export.
        {{"view", "endings", "--format", "csv"},
         0,
         QChar(0xfeff) + QStringLiteral("広告名,お知らせ,売上(90日),プログラムID\r\n"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        run = RunTool(home, c.Arguments);
        EXPECT_EQ(run.Code, c.Code);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }

    // The rules come from perukion.ini.
    home.WriteIni("[Endings]\nDays=5\n");
    // Both rows are marked by now, hence --all. With Days=5, p1 (10 days off) drops out and p2 (2
    // days off) stays.
    run = RunTool(home, {QStringLiteral("view"), QStringLiteral("endings"), QStringLiteral("--all")});
    EXPECT_EQ(run.Out, QStringLiteral("広告名\tお知らせ\t売上(90日)\t\n"
                                      "プログラム二\t2005/01/12 に終了します\t\tp2\n"));
}

} // namespace
