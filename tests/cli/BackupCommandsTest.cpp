#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/BackupLock.h"
#include "store/StoreBackup.h"
#include "support/CliTool.h"
#include "support/RawStoreFile.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

ToolRun Cli(const TempProgramFolder& home, QStringList arguments) {
    return RunCli(QStringList{QStringLiteral("--home"), home.Path()} + arguments);
}

} // namespace

// The day's first change is backed up by the tool, in the background; a damaged store is one restore away,
// with its description files, and never while the program runs.
TEST(BackupCommands, TheToolBacksUpListsAndRestoresADamagedStore) {
    TempProgramFolder home;
    ASSERT_EQ(Cli(home, {QStringLiteral("import"), QStringLiteral("--date"), QStringLiteral("2005/01/17"),
                         QStringLiteral(PERUKION_TEST_DATA "/REPORT.CSV")})
                  .ExitCode,
              0);
    ASSERT_TRUE(home.WaitForBackground());
    const ToolRun listed = Cli(home, {QStringLiteral("backups")});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err.toStdString();
    const QStringList lines = listed.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << listed.Out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("MadeAt\tKind\tBytes\tNewestReport\tFile"));
    EXPECT_EQ(lines[1].section(u'\t', 1, 1), QStringLiteral("daily"));
    EXPECT_EQ(lines[1].section(u'\t', 3, 3), QStringLiteral("2005/01/17"));
    const ToolRun view = Cli(home, {QStringLiteral("view"), QStringLiteral("programs")});
    ASSERT_EQ(view.ExitCode, 0);

    QFile store(ProgramFolder::StorePath(home.Path()));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QByteArray(8192, 'x'));
    store.close();
    ASSERT_TRUE(QDir(home.File(QStringLiteral("data"))).removeRecursively());
    EXPECT_EQ(Cli(home, {QStringLiteral("view"), QStringLiteral("programs")}).ExitCode, 1);
    {
        SingleCopyLock running(home.Path());
        ASSERT_TRUE(running.TryAcquire());
        const ToolRun refused = Cli(home, {QStringLiteral("restore"), QStringLiteral("--latest")});
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_TRUE(refused.Err.contains(QStringLiteral("起動中"))) << refused.Err.toStdString();
    }
    const ToolRun restored = Cli(home, {QStringLiteral("restore"), QStringLiteral("--latest")});
    EXPECT_EQ(restored.ExitCode, 0) << restored.Err.toStdString();
    EXPECT_EQ(Cli(home, {QStringLiteral("view"), QStringLiteral("programs")}).Out, view.Out);
    // The links of the programs work again: their description files are back.
    EXPECT_FALSE(
        QDir(home.File(QStringLiteral("data"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(Cli(home, {QStringLiteral("backups")}).Out.contains(QStringLiteral("\tkept-at-restore\t")));
}

// A writing command never waits for the day's copy: with another copy being made (the backup lock
// held), the import ends at once and leaves the day to the next change; that change's copy is made
// in a process of its own, once, however many changes follow the same day.
TEST(BackupCommands, TheDaysCopyIsMadeInTheBackgroundOnceAndNoCommandWaitsForIt) {
    TempProgramFolder home;
    const QString report = QStringLiteral(PERUKION_TEST_DATA "/REPORT.CSV");
    const auto dailies = [&home] {
        int count = 0;
        for (const StoreBackup::Entry& entry : StoreBackup::List(home.Path()))
            count += entry.Of == StoreBackup::Kind::Daily ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(QDir().mkpath(StoreBackup::Folder(home.Path())));
    {
        const BackupLock another(StoreBackup::Folder(home.Path()), std::chrono::milliseconds(0));
        ASSERT_TRUE(another.Held());
        const ToolRun imported = Cli(
            home, {QStringLiteral("import"), QStringLiteral("--date"), QStringLiteral("2005/01/16"), report});
        ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
    }
    ASSERT_TRUE(home.WaitForBackground());
    EXPECT_EQ(dailies(), 0);
    for (const char* date : {"2005/01/17", "2005/01/18"}) {
        const ToolRun imported = Cli(home, {QStringLiteral("import"), QStringLiteral("--force"),
                                            QStringLiteral("--date"), QString::fromLatin1(date), report});
        ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
        ASSERT_TRUE(home.WaitForBackground());
        EXPECT_EQ(dailies(), 1);
    }
    const QList<StoreBackup::Entry> entries = StoreBackup::List(home.Path());
    EXPECT_FALSE(StoreBackup::Check(entries.value(0).Path, home.AppSettings().DatabasePassword));
    EXPECT_EQ(StoreBackup::NewestImport(entries.value(0).Path), QStringLiteral("2005/01/17"));
}

// What the copy in the background met (here a store whose pages are damaged where the import does
// not look) is said by the next command, once.
TEST(BackupCommands, AProblemOfTheBackgroundCopyIsSaidByTheNextCommandOnce) {
    TempProgramFolder home;
    const QString path = ProgramFolder::StorePath(home.Path());
    int root = 0;
    {
        const RawStoreFile store(path);
        store.Exec(QStringLiteral("CREATE TABLE Spare (a)"));
        store.Exec(QStringLiteral("INSERT INTO Spare VALUES (randomblob(3000)), (randomblob(3000))"));
        root = store.Rows(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'Spare'"))
                   .value(0)
                   .toInt();
        store.Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(static_cast<qint64>(root - 1) * 4096));
        file.write(QByteArray(64, '\x7f'));
    }
    const QString report = QStringLiteral(PERUKION_TEST_DATA "/REPORT.CSV");
    const ToolRun imported =
        Cli(home, {QStringLiteral("import"), QStringLiteral("--date"), QStringLiteral("2005/01/17"), report});
    ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
    ASSERT_TRUE(home.WaitForBackground());
    EXPECT_TRUE(StoreBackup::List(home.Path()).isEmpty());
    const auto said = [&](const char* date) {
        const ToolRun run = Cli(home, {QStringLiteral("import"), QStringLiteral("--force"),
                                       QStringLiteral("--date"), QString::fromLatin1(date), report});
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_TRUE(home.WaitForBackground());
        return run.Err.contains(QStringLiteral("データ保管用ファイルの検査で誤りが見つかった"));
    };
    EXPECT_TRUE(said("2005/01/18"));
    EXPECT_FALSE(said("2005/01/19"));
}
