#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "platform/Cp932Text.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "support/CliTool.h"
#include "support/FileBytes.h"
#include "support/TempProgramFolder.h"
#include "support/TestData.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace A8ReportFormat;
using ReportSamples::Query;

namespace {

QStringList ImportArguments(const TempProgramFolder& home, const QString& date, const QString& file) {
    return {QStringLiteral("--home"), home.Path(), QStringLiteral("import"),
            QStringLiteral("--date"), date,        file};
}

// What an import can change, table by table.
QString StoreContents(const TempProgramFolder& home) {
    auto store = home.OpenStore();
    QStringList parts;
    for (const QString& table :
         {QStringLiteral("TYMMaster"), QStringLiteral("TADMaster"), QStringLiteral("TCategoryMaster"),
          QStringLiteral("TProgramMaster"), QStringLiteral("TActionMaster"), QStringLiteral("TRewardMaster")})
        parts.append(Query(*store, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)));
    return parts.join(QStringLiteral("\n"));
}

const QString Completion =
    QStringLiteral("読込みが完了しました。\nこの画面を閉じて【売上表を表示】を確認ください。\n");

// A report of that many programs in the folder; program IDs that name no description file keep
// its import quick.
QString WriteBigReport(const TempProgramFolder& home, int programs) {
    QList<QStringList> records;
    for (int i = 0; i < programs; ++i)
        records.append(ReportSamples::Record({{ProgramId, QStringLiteral("big.%1").arg(i)},
                                              {AdId, QStringLiteral("ad%1").arg(i % 500)},
                                              {RewardThisMonth, QStringLiteral("%1").arg(i + 1)}}));
    const QString path = home.File(QStringLiteral("big.csv"));
    EXPECT_FALSE(Cp932Text::WriteFile(path, ReportSamples::FileText(records)));
    return path;
}

} // namespace

TEST(ImportCommand, ImportsTheFixtureReport) {
    TempProgramFolder home;
    const ToolRun run = RunCli(
        ImportArguments(home, QStringLiteral("2005/01/17"), TestDataPath(QStringLiteral("REPORT.CSV"))));
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, Completion);
    EXPECT_EQ(FileBytes(ProgramFolder::ReportCopyPath(home.Path())),
              FileBytes(TestDataPath(QStringLiteral("REPORT.CSV"))));
    // The tool ends without Qt's teardown, but only once it closed the store: what it committed is
    // in the store file itself, not left in a -wal beside it.
    const QString path = ProgramFolder::StorePath(home.Path());
    EXPECT_FALSE(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    TempProgramFolder alone(false);
    ASSERT_TRUE(QFile::copy(path, ProgramFolder::StorePath(alone.Path())));
    EXPECT_EQ(Query(*alone.OpenStore(), QStringLiteral("SELECT COUNT(*) FROM TProgramMaster")),
              QStringLiteral("3"));
    auto store = home.OpenStore();
    EXPECT_EQ(Query(*store,
                    QStringLiteral("SELECT ProID, ProName, CateID, ADID, EndDate, State FROM TProgramMaster "
                                   "ORDER BY ProID")),
              QStringLiteral("p0001|髙島屋～ギフト①特集|1|s00000001|<null>|1;"
                             "p0002|カード \"ゴールド\", 新規|2|s00000002|2005/03/31|0;"
                             "p0003|No.3 ショップ|1|s00000001|<null>|1"));
    EXPECT_EQ(
        Query(*store, QStringLiteral("SELECT ProID, Uriage, YesUri, MikakuteiUri, YesUriCnt, YesClickCnt, "
                                     "YesInpCnt FROM TActionMaster")),
        QStringLiteral("p0001|1234|800|1200|2|35|420"));
    EXPECT_EQ(
        Query(*store, QStringLiteral("SELECT YMID, ProID, Reward FROM TRewardMaster ORDER BY YMID, ProID")),
        QStringLiteral("200411|p0003|300;200412|p0001|5000;200501|p0001|1234"));
    const Cp932Text::FileText description =
        Cp932Text::ReadFile(home.File(QStringLiteral("data/s00000001/p0001.txt")));
    EXPECT_EQ(description.Text, QStringLiteral("https://example.com/p0001\r\n季節のギフトを紹介します。\r\n"
                                               "送料無料キャンペーン中！\r\n"));
}

static QString Tomorrow() {
    return QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy/MM/dd"));
}

// The same check as the window's typed date.
static QString DateRefusal(const QString& given) {
    return QStringLiteral(
               "日付は yyyy/mm/dd の形で、2000/01/01 から今日（%1）までの実在する日を入力してください。 "
               "指定された日付: %2 "
               "使い方: perukion-cli [--home DIR] import [--force] --date yyyy/mm/dd FILE\n")
        .arg(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")), given);
}

TEST(ImportCommand, RefusesAsTheWindowDoes) {
    TempProgramFolder home;
    const QList<std::pair<QStringList, QString>> cases{
        {ImportArguments(home, QStringLiteral("2005/01/17"), TestDataPath(QStringLiteral("report.txt"))),
         QStringLiteral("csvファイルをドロップしてください。\n")},
        {ImportArguments(home, QStringLiteral("2005/01/17"),
                         TestDataPath(QStringLiteral("header_fullwidth_id.csv"))),
         QStringLiteral(
             "ファイル形式が一致しません。正しいファイルか確認してください。 "
             "間違い無いのにこのエラーが発生する場合は、A8ネットの方でCSV形式に変更があった可能性があります"
             "。\n")},
        {ImportArguments(home, QStringLiteral("2005/02/30"), TestDataPath(QStringLiteral("REPORT.CSV"))),
         DateRefusal(QStringLiteral("2005/02/30"))},
        {ImportArguments(home, Tomorrow(), TestDataPath(QStringLiteral("REPORT.CSV"))),
         DateRefusal(Tomorrow())},
        {ImportArguments(home, QStringLiteral("1999/12/31"), TestDataPath(QStringLiteral("REPORT.CSV"))),
         DateRefusal(QStringLiteral("1999/12/31"))},
    };
    for (const auto& [arguments, message] : cases) {
        const ToolRun run = RunCli(arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err.toStdString(); // one line, as the README says
        EXPECT_TRUE(run.Err.endsWith(message)) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(ProgramFolder::ReportCopyPath(home.Path())));
    EXPECT_EQ(StoreContents(home), QStringLiteral("\n\n\n\n\n"));
}

TEST(ImportCommand, RefusesWhileTheProgramRuns) {
    TempProgramFolder home;
    SingleCopyLock running(home.Path());
    ASSERT_TRUE(running.TryAcquire());
    const ToolRun run = RunCli(
        ImportArguments(home, QStringLiteral("2005/01/17"), TestDataPath(QStringLiteral("REPORT.CSV"))));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("ペルキオンが起動中のため、読み込めません。")))
        << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(ProgramFolder::ReportCopyPath(home.Path())));
}

TEST(ImportCommand, ASecondImportIsToldThatAnImportRuns) {
    TempProgramFolder home;
    const QString bigReport = WriteBigReport(home, 20000);

    // The first import is stopped once it holds the lock, so the second surely meets it.
    CliTool first;
    QProcess& process = first.Start(ImportArguments(home, QStringLiteral("2005/01/17"), bigReport));
    ASSERT_TRUE(process.waitForStarted());
    const QString lockPath = home.File(QStringLiteral("perukion.lock"));
    QElapsedTimer waited;
    waited.start();
    while (FileBytes(lockPath) != "perukion-cli\n" && process.state() == QProcess::Running &&
           waited.elapsed() < 30000)
        QThread::msleep(1);
    ::kill(static_cast<pid_t>(process.processId()), SIGSTOP);
    const ToolRun second = RunCli(
        ImportArguments(home, QStringLiteral("2005/01/18"), TestDataPath(QStringLiteral("REPORT.CSV"))));
    ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_TRUE(second.Err.startsWith(QStringLiteral("ほかの読込み（perukion-cli import）を実行中のため")))
        << second.Err.toStdString();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(ImportCommand, AKilledImportLeavesTheStoreAsItWas) {
    TempProgramFolder home;
    ASSERT_EQ(RunCli(ImportArguments(home, QStringLiteral("2005/01/16"),
                                     TestDataPath(QStringLiteral("REPORT.CSV"))))
                  .ExitCode,
              0);
    const QString before = StoreContents(home);

    // Large enough that the import spills pages into the write-ahead log long before it commits.
    const QString bigReport = WriteBigReport(home, 30000);

    CliTool tool;
    QProcess& process = tool.Start(ImportArguments(home, QStringLiteral("2005/01/17"), bigReport));
    ASSERT_TRUE(process.waitForStarted());
    const QString wal = ProgramFolder::StorePath(home.Path()) + QStringLiteral("-wal");
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(wal).size() < 1024 * 1024 && process.state() == QProcess::Running &&
           waited.elapsed() < 30000)
        QThread::msleep(5);
    ASSERT_EQ(process.state(), QProcess::Running) << "the import ended before it could be killed";
    process.kill();
    process.waitForFinished();
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(StoreContents(home), before);

    // The lock of the killed run is stale; the same report then imports whole.
    const ToolRun again = RunCli(ImportArguments(home, QStringLiteral("2005/01/17"), bigReport));
    EXPECT_EQ(again.ExitCode, 0) << again.Err.toStdString();
    auto store = home.OpenStore();
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT COUNT(*), SUM(Uriage) FROM TActionMaster WHERE ActDate = "
                                           "'2005/01/17'")),
              QStringLiteral("30000|450015000"));
}

TEST(ImportCommand, AHeaderOnlyReportAddsNoProgram) {
    TempProgramFolder home;
    const ToolRun run = RunCli(
        ImportArguments(home, QStringLiteral("2005/03/31"), TestDataPath(QStringLiteral("header_only.csv"))));
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, Completion);
    auto store = home.OpenStore();
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT COUNT(*) FROM TProgramMaster")), QStringLiteral("0"));
}

TEST(ImportCommand, AFolderWithoutAStoreIsNotTakenForARunningProgram) {
    TempProgramFolder home(false);
    const QString missing = home.File(QStringLiteral("no-such-folder"));
    const ToolRun run =
        RunCli({QStringLiteral("--home"), missing, QStringLiteral("import"), QStringLiteral("--date"),
                QStringLiteral("2005/01/17"), TestDataPath(QStringLiteral("REPORT.CSV"))});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("データ保管用ファイルが見つかりません。")))
        << run.Err.toStdString();
}

TEST(ImportCommand, RefusesTheSameFileOrAnOlderReportUnlessForced) {
    TempProgramFolder home;
    const QString report = TestDataPath(QStringLiteral("REPORT.CSV"));
    ASSERT_EQ(RunCli(ImportArguments(home, QStringLiteral("2005/01/17"), report)).ExitCode, 0);
    const QString imported = StoreContents(home);
    const QString force = QStringLiteral("読み込むには --force を付けてください。\n");
    const QString older =
        QStringLiteral("この速報の日付 2005/01/16 は、読み込み済みの最新の日付 2005/01/17 より前です。 "
                       "読み込むと、2005年01月と2004年12月の報酬が、この速報の古い数字に置き換わります。 読"
                       "み込みますか？ ");
    const QString other = QStringLiteral(PERUKION_TEST_DATA "/../reports/golden/report-2005-01-17.csv");
    const QList<std::pair<QStringList, QString>> refused{
        {ImportArguments(home, QStringLiteral("2005/01/18"), report),
         QStringLiteral("もう一度読み込みますか？ ")},
        {ImportArguments(home, QStringLiteral("2005/01/16"), other), older},
    };
    for (const auto& [arguments, ending] : refused) {
        const ToolRun run = RunCli(arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.endsWith(ending + force)) << run.Err.toStdString();
        EXPECT_EQ(StoreContents(home), imported);
        // Only an import that went in replaces the working copy.
        EXPECT_EQ(FileBytes(ProgramFolder::ReportCopyPath(home.Path())), FileBytes(report));
    }
    const ToolRun forced =
        RunCli(ImportArguments(home, QStringLiteral("2005/01/16"), other) << QStringLiteral("--force"));
    EXPECT_EQ(forced.ExitCode, 0) << forced.Err.toStdString();
    EXPECT_NE(StoreContents(home), imported);

    const ToolRun log = RunCli({QStringLiteral("--home"), home.Path(), QStringLiteral("imports")});
    EXPECT_EQ(log.ExitCode, 0);
    const QStringList lines = log.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << log.Out.toStdString();
    EXPECT_EQ(lines.at(0),
              QStringLiteral(
                  "ImportID\tReportDate\tFileName\tFileHash\tRecordsRead\tProgramsAdded\t"
                  "ActionsAdded\tRewardsWritten\tStartedAt\tEndedAt\tUndone\tUndoable\tSource\tService"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("2\t2005/01/16\treport-2005-01-17.csv\t")));
    EXPECT_TRUE(lines.at(2).startsWith(
        QStringLiteral("1\t2005/01/17\tREPORT.CSV\t") +
        QString::fromLatin1(QCryptographicHash::hash(FileBytes(report), QCryptographicHash::Sha256).toHex()) +
        QStringLiteral("\t3\t3\t1\t3\t")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("\t0\t1\timport\ta8net")));
}

TEST(ImportCommand, UndoShowsItsQuestionAndGoesOnWithYes) {
    TempProgramFolder home;
    const QString before = StoreContents(home);
    ASSERT_EQ(RunCli(ImportArguments(home, QStringLiteral("2005/01/17"),
                                     TestDataPath(QStringLiteral("REPORT.CSV"))))
                  .ExitCode,
              0);
    const QString imported = StoreContents(home);
    const QStringList undo{QStringLiteral("--home"), home.Path(), QStringLiteral("undo")};

    const ToolRun asked = RunCli(undo);
    EXPECT_EQ(asked.ExitCode, 1);
    EXPECT_TRUE(asked.Err.contains(
        QStringLiteral("に読み込んだA8ネットの 2005/01/17 の速報「REPORT.CSV」を取り消しますか？\n")));
    EXPECT_TRUE(asked.Err.endsWith(QStringLiteral("取り消すには --yes を付けてください。\n")))
        << asked.Err.toStdString();
    EXPECT_EQ(StoreContents(home), imported);

    const ToolRun done = RunCli(QStringList(undo) << QStringLiteral("--yes"));
    EXPECT_EQ(done.ExitCode, 0) << done.Err.toStdString();
    EXPECT_EQ(done.Out, QStringLiteral("2005/01/17 の速報の読込みを取り消しました。\n"));
    EXPECT_EQ(StoreContents(home), before);
    // The advertisers' folders that only the import's programs filled go with their files.
    EXPECT_TRUE(
        QDir(home.File(QStringLiteral("data"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    const ToolRun nothing = RunCli(QStringList(undo) << QStringLiteral("--yes"));
    EXPECT_EQ(nothing.ExitCode, 1);
    EXPECT_EQ(nothing.Err, QStringLiteral("取り消せる読込みがありません。\n"));
}

TEST(ImportCommand, UndoRefusesAfterAProgramItAddedWasRenamed) {
    TempProgramFolder home;
    ASSERT_EQ(RunCli(ImportArguments(home, QStringLiteral("2005/01/17"),
                                     TestDataPath(QStringLiteral("REPORT.CSV"))))
                  .ExitCode,
              0);
    ASSERT_EQ(RunCli({QStringLiteral("--home"), home.Path(), QStringLiteral("rename"),
                      QStringLiteral("p0002"), QStringLiteral("わかりやすい名前")})
                  .ExitCode,
              0);
    const QString renamed = StoreContents(home);
    const ToolRun run =
        RunCli({QStringLiteral("--home"), home.Path(), QStringLiteral("undo"), QStringLiteral("--yes")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err,
              QStringLiteral("読込みのあとでデータが変更されているため、取り消せません。データは何も変更して"
                             "いません。\nプログラム「p0002」が、読込みのあとで変更されています。\n"));
    EXPECT_EQ(StoreContents(home), renamed);
    EXPECT_TRUE(QFileInfo::exists(home.File(QStringLiteral("data/s00000002/p0002.txt"))));
}
