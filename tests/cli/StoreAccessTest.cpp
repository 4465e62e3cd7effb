#include "platform/ProgramFolder.h"
#include "support/CliTool.h"
#include "support/SharedTempFolder.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

// A copy that the other account can read, wherever the clone lies.
QString Report() {
    static QTemporaryDir copy(SharedTempFolder::Path() + QStringLiteral("/perukion-report-XXXXXX"));
    static const bool copied = [] {
        const QString path = copy.filePath(QStringLiteral("REPORT.CSV"));
        return QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/REPORT.CSV"), path) &&
               ChangeMode(copy.path(), 0755) && ChangeMode(path, 0644);
    }();
    EXPECT_TRUE(copied);
    return copy.filePath(QStringLiteral("REPORT.CSV"));
}

// --force lets the same report go in under several dates without being refused as a repeat.
QStringList Import(const QString& folder, const QString& date) {
    return {QStringLiteral("--home"),
            folder,
            QStringLiteral("import"),
            QStringLiteral("--force"),
            QStringLiteral("--date"),
            date,
            Report()};
}

// The month covers every date these tests import, so one view shows whether an import arrived.
QStringList View(const QString& folder) {
    return {QStringLiteral("--home"), folder, QStringLiteral("view"), QStringLiteral("month-days"),
            QStringLiteral("200501")};
}

QStringList Rename(const QString& folder) {
    return {QStringLiteral("--home"), folder, QStringLiteral("rename"), QStringLiteral("p0001"),
            QStringLiteral("わかりやすい広告名")};
}

// The refusal is one line, names the cause in Japanese and keeps SQLite's English out of its front.
void ExpectRefusal(const ToolRun& run, const char* cause) {
    EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
    EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QString::fromUtf8(cause))) << run.Err.toStdString();
    // "Not found" would blame a missing store, when the store is there and only the access fails.
    EXPECT_FALSE(run.Err.contains(QStringLiteral("見つかりません"))) << run.Err.toStdString();
}

// What the tool writes to a terminal that is both its output and its error stream, in the order
// the terminal shows it.
QString OnATerminal(const QStringList& arguments) {
    int terminal = -1;
    int side = -1;
    if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no terminal to run on";
        return QString();
    }
    // A runtime folder of its own keeps Qt's notice about a missing one off the terminal.
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(CliTool::CliPath());
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([side] {
        ::dup2(side, STDOUT_FILENO);
        ::dup2(side, STDERR_FILENO);
    });
    process.start();
    EXPECT_TRUE(process.waitForFinished(60000));
    ::close(side);
    QByteArray shown;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, got);
    ::close(terminal);
    return QString::fromUtf8(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TEST(StoreAccess, AStoreInAReadOnlyFolderCanBeViewedAndSaysWhyItCannotBeWritten) {
    TempProgramFolder home(true, TempProgramFolder::Reach::OtherAccounts);
    ASSERT_EQ(RunCli(Import(home.Path(), QStringLiteral("2005/01/17"))).ExitCode, 0);
    const QString before = RunCli(View(home.Path())).Out;
    ASSERT_TRUE(before.contains(QStringLiteral("2005/01/17")));
    {
        // The folder as a crash leaves it: the last import only in the -wal file.
        auto store = home.OpenStore();
        StoreRows::Add(*store, StoreRows::Day{.ActID = 99,
                                              .ProID = QStringLiteral("p0001"),
                                              .ActDate = QStringLiteral("2005/01/18"),
                                              .Uriage = 1});
        QTemporaryDir copy(SharedTempFolder::Path() + QStringLiteral("/perukion-copy-XXXXXX"));
        for (const char* suffix : {"", "-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(home.File(QStringLiteral("afdata.mdb") + QLatin1String(suffix)),
                                    copy.filePath(QStringLiteral("afdata.mdb") + QLatin1String(suffix))));
        store.reset();
        ASSERT_TRUE(ChangeMode(copy.path(), 0500));
        const ToolRun crashed = RunCliAsUser(copy.path(), View(copy.path()));
        EXPECT_EQ(crashed.ExitCode, 0) << crashed.Err.toStdString();
        EXPECT_TRUE(crashed.Out.contains(QStringLiteral("2005/01/18"))) << crashed.Out.toStdString();
        ChangeMode(copy.path(), 0700);
    }
    for (const char* suffix : {"-wal", "-shm"})
        ASSERT_FALSE(QFile::exists(home.File(QStringLiteral("afdata.mdb") + QLatin1String(suffix))));
    ASSERT_TRUE(ChangeMode(home.Path(), 0500));

    const ToolRun view = RunCliAsUser(home.Path(), View(home.Path()));
    EXPECT_EQ(view.ExitCode, 0) << view.Err.toStdString();
    EXPECT_TRUE(view.Out.contains(QStringLiteral("2005/01/17")));
    ExpectRefusal(RunCliAsUser(home.Path(), Import(home.Path(), QStringLiteral("2005/01/19"))),
                  "読み取り専用");
    // Without its lock file the folder cannot even be locked: that is said, not a missing store.
    ChangeMode(home.Path(), 0700);
    ASSERT_TRUE(QFile::remove(home.File(QStringLiteral("perukion.lock"))));
    ChangeMode(home.Path(), 0500);
    ExpectRefusal(RunCliAsUser(home.Path(), Import(home.Path(), QStringLiteral("2005/01/19"))),
                  "ペルキオンのフォルダに書き込めません");
    // The rename takes the same lock as the import before it opens the store.
    ExpectRefusal(RunCliAsUser(home.Path(), Rename(home.Path())), "ペルキオンのフォルダに書き込めません");
    ChangeMode(home.Path(), 0700);
}

TEST(StoreAccess, AReadOnlyStoreIsSaidSoAndWorksAgainOnceWritable) {
    TempProgramFolder home(true, TempProgramFolder::Reach::OtherAccounts);
    ASSERT_EQ(RunCliAsUser(home.Path(), Import(home.Path(), QStringLiteral("2005/01/16"))).ExitCode, 0);
    const QString store = ProgramFolder::StorePath(home.Path());
    ASSERT_TRUE(ChangeMode(store, 0400));
    ExpectRefusal(RunCliAsUser(home.Path(), Import(home.Path(), QStringLiteral("2005/01/17"))),
                  "読み取り専用");
    // Using it leaves its -wal and -shm files behind, as read-only as the store.
    EXPECT_EQ(RunCliAsUser(home.Path(), View(home.Path())).ExitCode, 0);
    EXPECT_TRUE(QFile::exists(store + QStringLiteral("-shm")));

    ASSERT_TRUE(ChangeMode(store, 0600));
    const ToolRun again = RunCliAsUser(home.Path(), Import(home.Path(), QStringLiteral("2005/01/17")));
    EXPECT_EQ(again.ExitCode, 0) << again.Err.toStdString();
    EXPECT_TRUE(RunCliAsUser(home.Path(), View(home.Path())).Out.contains(QStringLiteral("2005/01/17")));
}

TEST(StoreAccess, AFullDiskIsSaidInJapanese) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs root";
    QTemporaryDir mountPoint;
    QProcess mount;
    // A tmpfs of 256 KB is soon full and leaves the real disk alone.
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=256k"), QStringLiteral("tmpfs"), mountPoint.path()});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    const QString folder = mountPoint.path() + u'/';
    ToolRun run = RunCli({QStringLiteral("--home"), folder, QStringLiteral("init")});
    if (run.ExitCode == 0) {
        // Fill what is left, so that the import cannot grow the store.
        QFile filler(mountPoint.filePath(QStringLiteral("filler")));
        // Each block is flushed at once, because a buffered write would seem to succeed after the
        // space has run out. The loop ends at the first write or flush that fails.
        if (filler.open(QIODevice::WriteOnly))
            while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
            }
        filler.close();
        run = RunCli(Import(folder, QStringLiteral("2005/01/17")));
        // EXPECT and ADD_FAILURE rather than ASSERT from the mount onwards: an early return would
        // skip the unmount at the end.
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains(QStringLiteral("ディスクの空きが足りません"))) << run.Err.toStdString();
        EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err.toStdString();
    } else {
        ADD_FAILURE() << run.Err.toStdString();
    }
    // Must come before mountPoint is destroyed, since a folder cannot be removed while something
    // is mounted on it. The -l option detaches the file system even if it is still in use.
    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint.path()});
}

// The tool's writing commands make a copied-in store private and say so once; a command that only
// reads leaves the folder alone. A store that belongs to another account is refused with the reason.
TEST(StoreAccess, AWritingCommandMakesACopiedStorePrivateAndRefusesAnotherAccountsStore) {
    TempProgramFolder home;
    const QString store = ProgramFolder::StorePath(home.Path());
    const auto loose =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(store, loose));
    const ToolRun viewed = RunCli(View(home.Path()));
    EXPECT_EQ(viewed.ExitCode, 0) << viewed.Err.toStdString();
    EXPECT_EQ(QFile::permissions(store) & loose, loose);

    const ToolRun imported = RunCli(Import(home.Path(), QStringLiteral("2005/01/17")));
    EXPECT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
    EXPECT_TRUE(imported.Err.startsWith(QStringLiteral("ほかのアカウントからも読めた次のファイル・フォルダを"
                                                       "、本人だけが使えるようにしました。\nafdata.mdb")))
        << imported.Err.toStdString();
    EXPECT_EQ(QFile::permissions(store) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const ToolRun again = RunCli(Rename(home.Path()));
    EXPECT_FALSE(again.Err.contains(QStringLiteral("本人だけ"))) << again.Err.toStdString();
    // On a terminal the notice comes first, as it happened, each line of it and of the command's
    // own on a line of its own.
    ASSERT_TRUE(QFile::setPermissions(store, loose));
    const QString shown = OnATerminal(Import(home.Path(), QStringLiteral("2005/01/18")));
    EXPECT_TRUE(shown.startsWith(
        QStringLiteral("ほかのアカウントからも読めた次のファイル・フォルダを"
                       "、本人だけが使えるようにしました。\nafdata.mdb\n読込みが完了しました。\n")))
        << shown.toStdString();

    if (::geteuid() != 0)
        GTEST_SKIP() << "a store of another account needs root to make";
    ASSERT_EQ(::chown(QFile::encodeName(store).constData(), 65534, 65534), 0);
    const ToolRun refused = RunCli(Rename(home.Path()));
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("ほかのアカウント（nobody）のもの")))
        << refused.Err.toStdString();
}

// A command that only reads brings a writable store of an older schema up to date, as a writing
// command does; a store it cannot write is refused with the file's path and the reason.
TEST(StoreAccess, AReadingCommandUpgradesAnOlderStoreItCanWriteAndNamesOneItCannot) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable);
        TempProgramFolder home(false, TempProgramFolder::Reach::OtherAccounts);
        const QString store = ProgramFolder::StorePath(home.Path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/store_v1.mdb"), store));
        ASSERT_TRUE(ChangeMode(store, writable ? 0600 : 0400));
        const ToolRun periods =
            RunCliAsUser(home.Path(), {QStringLiteral("--home"), home.Path(), QStringLiteral("view"),
                                       QStringLiteral("periods")});
        if (writable) {
            EXPECT_EQ(periods.ExitCode, 0) << periods.Err.toStdString();
            EXPECT_FALSE(periods.Out.isEmpty());
            EXPECT_EQ(RunCli(View(home.Path())).ExitCode, 0);
        } else {
            ExpectRefusal(periods, "古い形式");
            EXPECT_TRUE(periods.Err.contains(store)) << periods.Err.toStdString();
            EXPECT_TRUE(periods.Err.contains(QStringLiteral("権限"))) << periods.Err.toStdString();
        }
    }
}

TEST(StoreAccess, WithoutAStoreTheToolSaysWhereItLookedAndWhatToDo) {
    TempProgramFolder home(false);
    for (const char* command : {"view", "imports", "undo"}) {
        SCOPED_TRACE(command);
        const ToolRun run = RunCli(
            {QStringLiteral("--home"), home.Path(), QString::fromLatin1(command), QStringLiteral("periods")});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.startsWith(QStringLiteral("データ保管用ファイルが見つかりません。")))
            << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(home.Path())) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("perukion-cli init"))) << run.Err.toStdString();
        EXPECT_EQ(run.Err.count(u'\n'), 1);
    }
}
