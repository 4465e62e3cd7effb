#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "import/ImportLog.h"
#include "import/ImportUndo.h"
#include "import/ImportWarnings.h"
#include "import/RecordedImport.h"
#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace A8ReportFormat;
using ReportSamples::Query;
using ReportSamples::Record;

namespace {

// The first day: one program with figures and rewards.
const QList<QStringList> ReportA{Record({{RewardThisMonth, QStringLiteral("1000")},
                                         {RewardLastMonth, QStringLiteral("2000")},
                                         {SalesYesterday, QStringLiteral("11")}})};

// The next day: the program's rewards change and a new program comes with a new advertiser
// and a new category.
const QList<QStringList> ReportB{
    Record({{RewardThisMonth, QStringLiteral("1500")},
            {RewardLastMonth, QStringLiteral("2000")},
            {SalesYesterday, QStringLiteral("5")}}),
    Record({{AdId, QStringLiteral("s2")},
            {AdName, QStringLiteral("広告主二")},
            {Category, QStringLiteral("カテゴリB")},
            {ProgramId, QStringLiteral("p2")},
            {ProgramName, QStringLiteral("プログラム二")},
            {RewardThisMonth, QStringLiteral("300")},
            {SalesYesterday, QStringLiteral("3")}}),
};

// The log and the ID notes are bookkeeping; the undo forgets the notes on purpose.
const QStringList Bookkeeping{QStringLiteral("TImportLog"), QStringLiteral("TIdMaster")};

class ImportUndoTest : public ::testing::Test {
protected:
    ReportImporter::Result Import(const QString& date, const QList<QStringList>& records,
                                  const QString& hash = QStringLiteral("hash"), int kept = 31) {
        RecordedImport import(*Store, Home.Path(), kept, [this] { return Now; });
        return import.Run(date, {QStringLiteral("report.csv"), hash}, ReportSamples::Rows(records));
    }
    ImportUndo::Result Undo() {
        ImportUndo undo(*Store, Home.Path());
        ImportUndo::Result refusal;
        const auto entry = undo.Next(refusal);
        return entry ? undo.Run(*entry) : refusal;
    }
    QString Dump() { return ReportSamples::Dump(*Store, Bookkeeping); }
    QString DescriptionFile(const QString& adId, const QString& proId) const {
        return Home.File(QStringLiteral("data/%1/%2.txt").arg(adId, proId));
    }

    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    QDateTime Now{QDate(2005, 1, 18), QTime(9, 30, 5)};
};

TEST_F(ImportUndoTest, UndoesImportsNewestFirstBackToTheStoreBefore) {
    const QString before = Dump();
    ASSERT_EQ(Import(QStringLiteral("2005/01/17"), ReportA).Kind, ReportImporter::Outcome::Completed);
    const QString afterA = Dump();
    ASSERT_EQ(Import(QStringLiteral("2005/01/18"), ReportB).Kind, ReportImporter::Outcome::Completed);
    const QString afterB = Dump();
    ASSERT_TRUE(QFile::exists(DescriptionFile(QStringLiteral("s2"), QStringLiteral("p2"))));
    const auto entryB = ImportLog(*Store).NewestNotUndone();
    ASSERT_TRUE(entryB);

    const ImportUndo::Result first = Undo();
    EXPECT_EQ(first.Kind, ImportUndo::Outcome::Undone) << first.Message.toStdString();
    EXPECT_EQ(first.Message, QStringLiteral("2005/01/18 の速報の読込みを取り消しました。"));
    EXPECT_EQ(Dump(), afterA);
    EXPECT_FALSE(QFile::exists(DescriptionFile(QStringLiteral("s2"), QStringLiteral("p2"))));
    EXPECT_TRUE(QFile::exists(DescriptionFile(QStringLiteral("s1"), QStringLiteral("p1"))));
    // The notes of the changed ID columns are forgotten, so the next import walks them.
    EXPECT_EQ(Query(*Store, QStringLiteral("SELECT COUNT(*) FROM TIdMaster")), QStringLiteral("0"));
    // An entry that is no longer the newest is not applied again.
    EXPECT_EQ(ImportUndo(*Store, Home.Path()).Run(*entryB).Kind, ImportUndo::Outcome::NothingToUndo);
    EXPECT_EQ(Dump(), afterA);

    // Importing the undone report again gives the same store as the first time.
    ASSERT_EQ(Import(QStringLiteral("2005/01/18"), ReportB).Kind, ReportImporter::Outcome::Completed);
    EXPECT_EQ(Dump(), afterB);
    ASSERT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);

    EXPECT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);
    EXPECT_EQ(Dump(), before);
    EXPECT_FALSE(QFile::exists(DescriptionFile(QStringLiteral("s1"), QStringLiteral("p1"))));

    const ImportUndo::Result third = Undo();
    EXPECT_EQ(third.Kind, ImportUndo::Outcome::NothingToUndo);
    EXPECT_EQ(third.Message, QStringLiteral("取り消せる読込みがありません。"));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Query(*Store, QStringLiteral("SELECT ReportDate, Undone, UndoData IS NULL FROM TImportLog "
                                           "ORDER BY ImportID")),
              QStringLiteral("2005/01/17|1|1;2005/01/18|1|1;2005/01/18|1|1"));
}

TEST_F(ImportUndoTest, LogsWhatEachImportReadAndWrote) {
    ASSERT_EQ(Import(QStringLiteral("2005/01/17"), ReportA, QStringLiteral("aaa")).Kind,
              ReportImporter::Outcome::Completed);
    Now = Now.addSecs(60);
    ASSERT_EQ(Import(QStringLiteral("2005/01/18"), ReportB, QStringLiteral("bbb")).Kind,
              ReportImporter::Outcome::Completed);
    const QList<ImportLog::Entry> entries = ImportLog(*Store).All();
    ASSERT_EQ(entries.size(), 2);
    const ImportLog::Entry& b = entries.at(0);
    EXPECT_EQ(b.ReportDate, QStringLiteral("2005/01/18"));
    EXPECT_EQ(b.FileName, QStringLiteral("report.csv"));
    EXPECT_EQ(b.FileHash, QStringLiteral("bbb"));
    EXPECT_EQ(b.StartedAt, QStringLiteral("2005/01/18 09:31:05"));
    // Records, new programs, new daily rows, and rewards added or changed (p1's last month is
    // the same figure, so it is not written again).
    EXPECT_EQ(std::tuple(b.RecordsRead, b.ProgramsAdded, b.ActionsAdded, b.RewardsWritten),
              std::tuple(2, 1, 2, 2));
    EXPECT_TRUE(b.Undoable);
    EXPECT_FALSE(b.Undone);
    EXPECT_EQ(
        std::tuple(entries.at(1).ProgramsAdded, entries.at(1).ActionsAdded, entries.at(1).RewardsWritten),
        std::tuple(1, 1, 2));
    EXPECT_EQ(
        ImportUndo::Question(b),
        QStringLiteral("2005/01/18 09:31 に読み込んだA8ネットの 2005/01/18 の速報「%1」を取り消しますか？\r\n"
                       "プログラムの追加 1 件、日別の実績 2 件、報酬の書込み 2 件が、読込みの前の状態に戻り"
                       "ます。")
            .arg(b.FileName));
}

TEST_F(ImportUndoTest, AStoppedImportIsLoggedWithWhatItKeptAndUndoesWhole) {
    const QString before = Dump();
    QList<QStringList> records = ReportA;
    records.append(Record({{ProgramId, QString()}}));
    const ReportImporter::Result result = Import(QStringLiteral("2005/01/17"), records);
    ASSERT_EQ(result.Kind, ReportImporter::Outcome::Stopped);
    ASSERT_EQ(ImportLog(*Store).All().size(), 1);
    EXPECT_EQ(ImportLog(*Store).All().at(0).ProgramsAdded, 1);
    EXPECT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);
    EXPECT_EQ(Dump(), before);
}

TEST_F(ImportUndoTest, AnImportThatChangedNothingIsUndoneToo) {
    ASSERT_EQ(Import(QStringLiteral("2005/01/17"), ReportA).Kind, ReportImporter::Outcome::Completed);
    const QString afterA = Dump();
    ASSERT_EQ(Import(QStringLiteral("2005/01/17"), ReportA).Kind, ReportImporter::Outcome::Completed);
    EXPECT_EQ(
        Query(*Store, QStringLiteral("SELECT Undone, UndoData IS NOT NULL, length(UndoData) FROM TImportLog "
                                     "ORDER BY ImportID DESC LIMIT 1")),
        QStringLiteral("0|1|0"));
    EXPECT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);
    EXPECT_EQ(Dump(), afterA);
    EXPECT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);
}

TEST_F(ImportUndoTest, RefusesAnUndoWhoseRowsChangedSinceAndChangesNothing) {
    struct Case {
        QString Change;
        QString Revert;
        QString Reason;
    };
    const QList<Case> cases{
        {QStringLiteral("UPDATE TProgramMaster SET ProName = '新しい名前' WHERE ProID = 'p2'"),
         QStringLiteral("UPDATE TProgramMaster SET ProName = 'プログラム二' WHERE ProID = 'p2'"),
         QStringLiteral("プログラム「p2」が、読込みのあとで変更されています。")},
        {QStringLiteral("UPDATE TActionMaster SET ActID = 9 WHERE ActID = 3"),
         QStringLiteral("UPDATE TActionMaster SET ActID = 3 WHERE ActID = 9"),
         QStringLiteral("日別の実績「3」が、読込みのあとで削除されています。")},
        {QStringLiteral("UPDATE TRewardMaster SET Reward = 7 WHERE ProID = 'p1' AND YMID = '200501'"),
         QStringLiteral("UPDATE TRewardMaster SET Reward = 1500 WHERE ProID = 'p1' AND YMID = '200501'"),
         QStringLiteral("報酬「2」が、読込みのあとで変更されています。")},
    };
    ASSERT_EQ(Import(QStringLiteral("2005/01/17"), ReportA).Kind, ReportImporter::Outcome::Completed);
    const QString afterA = Dump();
    ASSERT_EQ(Import(QStringLiteral("2005/01/18"), ReportB).Kind, ReportImporter::Outcome::Completed);
    for (const Case& change : cases) {
        SCOPED_TRACE(change.Change.toStdString());
        Store->Run(change.Change);
        const QString changed = ReportSamples::Dump(*Store);
        const ImportUndo::Result result = Undo();
        EXPECT_EQ(result.Kind, ImportUndo::Outcome::Conflict);
        EXPECT_EQ(result.Message, QStringLiteral("読込みのあとでデータが変更されているため、取り消せません。"
                                                 "データは何も変更していません。\r\n") +
                                      change.Reason);
        EXPECT_EQ(ReportSamples::Dump(*Store), changed);
        EXPECT_TRUE(QFile::exists(DescriptionFile(QStringLiteral("s2"), QStringLiteral("p2"))));
        Store->Run(change.Revert);
    }
    EXPECT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);
    EXPECT_EQ(Dump(), afterA);
}

TEST_F(ImportUndoTest, KeepsTheUndoDataOfTheNewestImportsOnly) {
    for (const QString& date :
         {QStringLiteral("2005/01/16"), QStringLiteral("2005/01/17"), QStringLiteral("2005/01/18")})
        ASSERT_EQ(Import(date, ReportA, date, 2).Kind, ReportImporter::Outcome::Completed);
    EXPECT_EQ(
        Query(*Store, QStringLiteral("SELECT ReportDate, RecordsRead, UndoData IS NOT NULL FROM TImportLog "
                                     "ORDER BY ImportID")),
        QStringLiteral("2005/01/16|1|0;2005/01/17|1|1;2005/01/18|1|1"));
    EXPECT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);
    EXPECT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);
    const QString kept = Dump();
    const ImportUndo::Result old = Undo();
    EXPECT_EQ(old.Kind, ImportUndo::Outcome::TooOld);
    EXPECT_EQ(old.Message,
              QStringLiteral("2005/01/16 の速報の読込みは古いため、取り消しに使うデータが残っていません。"
                             "取り消せません。"));
    EXPECT_EQ(Dump(), kept);
}

TEST_F(ImportUndoTest, WarnsOfTheSameFileAndOfAnOlderReport) {
    const QString older =
        QStringLiteral("この速報の日付 2005/01/16 は、読み込み済みの最新の日付 2005/01/17 より前です。\r\n"
                       "読み込むと、2005年01月と2004年12月の報酬が、この速報の古い数字に置き換わります。\r\n"
                       "読み込みますか？");
    const auto texts = [this](const QString& hash, const QString& date) {
        QStringList found;
        for (const ImportWarnings::Warning& warning : ImportWarnings::Find(*Store, hash, date))
            found.append(warning.Text);
        return found;
    };
    // An empty log: the daily figures give the newest date.
    StoreRows::Add(*Store,
                   StoreRows::Day{.ProID = QStringLiteral("p9"), .ActDate = QStringLiteral("2005/01/17")});
    EXPECT_EQ(texts(QStringLiteral("aaa"), QStringLiteral("2005/01/16")), QStringList{older});
    EXPECT_TRUE(texts(QStringLiteral("aaa"), QStringLiteral("2005/01/17")).isEmpty());
    Store->Run(QStringLiteral("DELETE FROM TActionMaster"));

    ASSERT_EQ(Import(QStringLiteral("2005/01/17"), ReportA, QStringLiteral("aaa")).Kind,
              ReportImporter::Outcome::Completed);
    const QString again =
        QStringLiteral("この速報は 2005/01/18 09:30 に読み込み済みです。もう一度読み込みますか？");
    EXPECT_EQ(texts(QStringLiteral("aaa"), QStringLiteral("2005/01/17")), QStringList{again});
    EXPECT_EQ(texts(QStringLiteral("aaa"), QStringLiteral("2005/01/16")), (QStringList{again, older}));
    EXPECT_EQ(texts(QStringLiteral("bbb"), QStringLiteral("2005/01/16")), QStringList{older});
    EXPECT_TRUE(texts(QStringLiteral("bbb"), QStringLiteral("2005/01/18")).isEmpty());

    // Once undone, that import is no longer in the store to be repeated or overwritten.
    ASSERT_EQ(Undo().Kind, ImportUndo::Outcome::Undone);
    EXPECT_TRUE(texts(QStringLiteral("aaa"), QStringLiteral("2005/01/16")).isEmpty());
}

TEST(ImportUndoUpgrade, AStoreOfThePreviousSchemaUpgradesThenImportsAndUndoes) {
    TempProgramFolder home(false);
    const QString path = ProgramFolder::StorePath(home.Path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/store_v2.mdb"), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto store = home.OpenStore();
    ASSERT_TRUE(store);
    const QString upgraded = ReportSamples::Dump(*store, Bookkeeping);
    ASSERT_TRUE(ImportLog(*store).All().isEmpty());

    const ReportImporter::Result imported =
        RecordedImport(*store, home.Path(), 31)
            .Run(QStringLiteral("2005/01/19"), {QStringLiteral("report.csv"), QStringLiteral("hash")},
                 ReportSamples::Rows(ReportB));
    ASSERT_EQ(imported.Kind, ReportImporter::Outcome::Completed) << imported.Message.toStdString();
    ASSERT_NE(ReportSamples::Dump(*store, Bookkeeping), upgraded);
    ImportUndo undo(*store, home.Path());
    ImportUndo::Result refusal;
    const auto entry = undo.Next(refusal);
    ASSERT_TRUE(entry);
    EXPECT_EQ(undo.Run(*entry).Kind, ImportUndo::Outcome::Undone);
    EXPECT_EQ(ReportSamples::Dump(*store, Bookkeeping), upgraded);
}

// Run as a child process by the test below: undoes the newest import of the store in the folder
// it is given and is killed at the point it is told.
TEST(ImportUndoChild, UndoesAndIsKilled) {
    const QString folder = qEnvironmentVariable("PERUKION_UNDO_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledMidwayLeavesTheStoreBeforeOrAfter";
    const bool afterCommit = qEnvironmentVariable("PERUKION_UNDO_CHILD_KILL") == QStringLiteral("after");
    auto store = StoreDb::Open(ProgramFolder::StorePath(folder), Settings::Defaults().DatabasePassword).Store;
    ASSERT_TRUE(store);
    ImportUndo undo(*store, folder);
    ImportUndo::Result refusal;
    const auto entry = undo.Next(refusal);
    ASSERT_TRUE(entry);
    const ImportUndo::Result result = undo.Run(*entry, [afterCommit] {
        if (!afterCommit)
            std::raise(SIGKILL);
    });
    if (afterCommit)
        std::raise(SIGKILL);
    FAIL() << result.Message.toStdString();
}

TEST_F(ImportUndoTest, KilledMidwayLeavesTheStoreBeforeOrAfter) {
    ASSERT_EQ(Import(QStringLiteral("2005/01/17"), ReportA).Kind, ReportImporter::Outcome::Completed);
    const QString afterA = Dump();
    ASSERT_EQ(Import(QStringLiteral("2005/01/18"), ReportB).Kind, ReportImporter::Outcome::Completed);
    const QString afterB = ReportSamples::Dump(*Store);
    Store.reset();

    for (const auto& [kill, expected] :
         {std::pair{QStringLiteral("before"), afterB}, std::pair{QStringLiteral("after"), afterA}}) {
        SCOPED_TRACE(kill.toStdString());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PERUKION_UNDO_CHILD_FOLDER"), Home.Path());
        environment.insert(QStringLiteral("PERUKION_UNDO_CHILD_KILL"), kill);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ImportUndoChild.UndoesAndIsKilled")});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        Store = Home.OpenStore();
        if (kill == QStringLiteral("before")) {
            EXPECT_EQ(ReportSamples::Dump(*Store), expected);
        } else {
            EXPECT_EQ(Dump(), expected);
            EXPECT_EQ(Query(*Store, QStringLiteral("SELECT Undone FROM TImportLog ORDER BY ImportID")),
                      QStringLiteral("0;1"));
        }
        Store.reset();
    }
}

} // namespace
