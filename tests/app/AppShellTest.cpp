#include "app/AppShell.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/ProgramPassword.h"
#include "store/StoreBackup.h"
#include "store/StoreSchema.h"
#include "support/CliTool.h"
#include "support/CloseWhenShown.h"
#include "support/DesignedWindow.h"
#include "support/NoKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The info page is asked for at start-up; tests keep it on this machine.
const QByteArray LocalSupportHost = "[Support]\nHost=http://127.0.0.1:9\n";

// Starts the real program on the folder, without a screen. An ini file the test has written is
// left alone, so such a test has to put the local support host in it itself.
QProcess& StartProgram(const TempProgramFolder& home, CliTool& program) {
    if (!QFile::exists(home.File(QStringLiteral("perukion.ini"))))
        home.WriteIni(LocalSupportHost);
    program.SetEnvironment(QStringLiteral("PERUKION_HOME"), home.Path());
    program.SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return program.Start({});
}

// Whether the program started in the folder comes to hold its single-copy lock, found without
// taking it; false when the program ends first or has not taken it within the wait.
bool WaitUntilRunning(const TempProgramFolder& home, QProcess& program) {
    SingleCopyLock probe(home.Path());
    // The wait also ends when the program dies, which saves the full 20 seconds; the state is
    // therefore asked once more afterwards to tell the two endings apart.
    return QTest::qWaitFor([&] { return program.state() != QProcess::Running || probe.OtherCopyIsRunning(); },
                           20000) &&
           program.state() == QProcess::Running;
}

} // namespace

TEST(AppShell, AMissingStoreIsReportedAndNothingIsCounted) {
    // The argument false makes a folder without a store.
    TempProgramFolder home(false);
    // A program folder that is not there at all has no store either.
    for (const QString& folder : {home.Path(), home.File(QStringLiteral("missing/"))}) {
        SCOPED_TRACE(folder.toStdString());
        RecordingDialogs dialogs;
        NoKeyring keyring;
        ScriptedBrowser browsers;
        // Exit code 1 means that the start failed; a second copy that steps back ends with 0.
        EXPECT_EQ(AppShell(folder, dialogs, browsers, keyring).Run(), 1);
        ASSERT_EQ(dialogs.Messages.size(), 1);
        // The designed line, then where it looked and what to do.
        EXPECT_TRUE(dialogs.Messages[0].Text.startsWith(
            QStringLiteral("データ保管用ファイルが見つかりません。\r\n")));
        EXPECT_TRUE(dialogs.Messages[0].Text.contains(folder)) << dialogs.Messages[0].Text.toStdString();
        EXPECT_EQ(dialogs.Messages[0].Title, QStringLiteral("起動できません。"));
        EXPECT_EQ(dialogs.Messages[0].IconKind, UserDialogs::Icon::Error);
        // The counter counts the program's exits, and a start that never got as far as the store
        // must not add one.
        EXPECT_FALSE(QFile::exists(ProgramFolder::CounterPath(folder)));
    }
}

TEST(AppShell, AStoreThatCannotBeOpenedIsReportedAndNothingIsCounted) {
    TempProgramFolder home;
    // The ini file names a password that is not the store's, so the file is there but cannot be
    // opened. The support host is added because StartProgram, which would write it, is not used
    // here.
    home.WriteIni("[Store]\nDatabasePassword=another0000000\n" + LocalSupportHost);
    RecordingDialogs dialogs;
    NoKeyring keyring;
    ScriptedBrowser browsers;
    EXPECT_EQ(AppShell(home.Path(), dialogs, browsers, keyring).Run(), 1);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].Text.contains(QStringLiteral("パスワードが一致しません")));
    EXPECT_EQ(dialogs.Messages[0].Title, QStringLiteral("起動できません。"));
    EXPECT_FALSE(QFile::exists(ProgramFolder::CounterPath(home.Path())));
}

TEST(AppShell, ASecondCopyEndsAtOnceWithoutTouchingFiles) {
    TempProgramFolder home;
    // The test process itself plays the first copy by holding the lock of the folder.
    SingleCopyLock running(home.Path());
    ASSERT_TRUE(running.TryAcquire());
    CliTool program(CliTool::ProgramPath());
    QProcess& second = StartProgram(home, program);
    ASSERT_TRUE(second.waitForFinished(10000));
    // Giving way to a running copy is not an error, so the code is 0, and nothing is printed.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(QFile::exists(ProgramFolder::CounterPath(home.Path())));
}

TEST(AppShell, AStartWhileTheEarlierCopyEndsWaitsForIt) {
    // The earlier copy ends within the wait, or it is still ending when the wait is over.
    for (const bool earlierEnds : {true, false}) {
        SCOPED_TRACE(earlierEnds ? "the earlier copy ends" : "the earlier copy keeps ending");
        // Without a store the start must fail once the wait is over, and that failure is the sign
        // that the program went on.
        TempProgramFolder home(false);
        SingleCopyLock earlier(home.Path());
        ASSERT_TRUE(earlier.TryAcquire());
        // The mark tells the next start that the holder is already ending. In the test before this
        // one the lock is not marked, and the second copy ends at once.
        earlier.MarkFinishing();
        QString shownWhileWaiting;
        // Fires after 100 of the 400 milliseconds allowed below, and only because Run handles
        // events while it waits. It looks at the wait window first and releases the lock
        // afterwards, since the window would be gone by then.
        QTimer::singleShot(100, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QStringLiteral("frmWait") && window->isVisible()) {
                    shownWhileWaiting = window->findChild<QLabel*>(QStringLiteral("lblWait"))->text();
                    DesignedWindow::ExpectControlsApart(*window);
                }
            }
            if (earlierEnds)
                earlier.Release();
        });
        RecordingDialogs dialogs;
        NoKeyring keyring;
        ScriptedBrowser browsers;
        const int exitCode =
            AppShell(home.Path(), dialogs, browsers, keyring, std::chrono::milliseconds(400)).Run();
        EXPECT_EQ(shownWhileWaiting, QStringLiteral("前回の終了処理（データの整理）を待っています…"));
        ASSERT_EQ(dialogs.Messages.size(), 1);
        if (earlierEnds) {
            // It went on with the start: this folder has no store.
            EXPECT_EQ(exitCode, 1);
            EXPECT_TRUE(dialogs.Messages[0].Text.startsWith(
                QStringLiteral("データ保管用ファイルが見つかりません。")));
        } else {
            EXPECT_EQ(exitCode, 0);
            EXPECT_TRUE(dialogs.Messages[0].Text.contains(QStringLiteral("まだ終了処理を続けています")));
            // Running out of time must not take the lock away from the copy that is still ending.
            EXPECT_TRUE(earlier.IsHeld());
        }
        // The wait window has to be gone in both rounds, whichever way the wait ended.
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->objectName() == QStringLiteral("frmWait") && window->isVisible());
    }
}

TEST(AppShell, AStaleLockOfAKilledCopyDoesNotBlockTheNextStart) {
    TempProgramFolder home;
    CliTool firstProgram(CliTool::ProgramPath());
    QProcess& first = StartProgram(home, firstProgram);
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(WaitUntilRunning(home, first)) << "the first copy should keep running";
    // Killed outright, the program cannot remove its lock file.
    first.kill();
    first.waitForFinished(5000);
    // The file has to be left behind, or the second start would meet no stale lock at all.
    ASSERT_TRUE(QFile::exists(home.File(QStringLiteral("perukion.lock"))));

    // A new process on the same folder must see that the lock's owner is gone and take the lock
    // itself, which is what WaitUntilRunning looks for.
    CliTool nextProgram(CliTool::ProgramPath());
    QProcess& next = StartProgram(home, nextProgram);
    ASSERT_TRUE(next.waitForStarted(5000));
    EXPECT_TRUE(WaitUntilRunning(home, next)) << "the next copy should take over the stale lock";
    next.kill();
    next.waitForFinished(5000);
}

TEST(AppShell, TheEndOfTheDesktopSessionStillCountsTheExit) {
    // In the main window, and in the sign-in prompt before the main window's loop runs.
    for (const bool withPassword : {false, true}) {
        SCOPED_TRACE(withPassword ? "at the sign-in prompt" : "in the main window");
        TempProgramFolder home;
        // A stored password makes the program stop at the sign-in prompt. The store opened for
        // this is closed again at the end of the statement, before the program starts.
        if (withPassword)
            ProgramPassword::Store(*home.OpenStore(), QStringLiteral("secret"));
        CliTool tool(CliTool::ProgramPath());
        QProcess& program = StartProgram(home, tool);
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(WaitUntilRunning(home, program));
        // Asks the program to end with a termination signal, which it can handle, unlike the kill
        // in the test above.
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000));
        QFile counter(ProgramFolder::CounterPath(home.Path()));
        ASSERT_TRUE(counter.open(QIODevice::ReadOnly));
        // The counter file holds the number in quotes, followed by CR LF. There was none before,
        // so this first exit gives 1.
        EXPECT_EQ(counter.readAll(), QByteArray("\"1\"\r\n"));
    }
}

TEST(AppShell, AStoreInAReadOnlyFolderIsShownAndLeftAsItWas) {
    TempProgramFolder home;
    home.WriteIni(LocalSupportHost);
    // Opened and closed once while the folder can still be written to.
    home.OpenStore().reset();
    // Root writes anywhere: for it the folder is mounted read-only over itself.
    const bool mounted = ::geteuid() == 0;
    if (mounted) {
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("--bind"), home.Path(), home.Path()}) != 0)
            GTEST_SKIP() << "a read-only bind mount needs mount rights";
        // A bind mount becomes read-only in a second step, by remounting it; the first step only
        // lays the folder over itself.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), home.Path()}) != 0) {
            // The first mount did succeed, so it is undone before skipping; otherwise it would
            // outlast the test.
            QProcess::execute(QStringLiteral("umount"), {home.Path()});
            GTEST_SKIP() << "a read-only bind mount needs mount rights";
        }
    } else {
        // The owner keeps the execute right, without which the files in the folder could not be
        // reached.
        ASSERT_TRUE(QFile::setPermissions(home.Path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    RecordingDialogs dialogs;
    NoKeyring keyring;
    ScriptedBrowser browsers;
    // The main window opens on the store; closing it ends the program's loop.
    CloseWhenShown close(QStringLiteral("frmMain"));
    const int exitCode = AppShell(home.Path(), dialogs, browsers, keyring).Run();
    EXPECT_EQ(close.Closed(), 1);
    // Undone before the checks, because a failing ASSERT leaves the test at once and the temporary
    // folder could then not be removed.
    if (mounted)
        QProcess::execute(QStringLiteral("umount"), {home.Path()});
    else
        QFile::setPermissions(home.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(exitCode, 0);
    // The one message is the notice about read-only use; it does not stop the start, so the code
    // is 0.
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].Text.contains(
        QStringLiteral("読み取り専用のため、売上データの表示だけができます")))
        << dialogs.Messages[0].Text.toStdString();
    // In a folder that cannot be written to, the exit goes uncounted, and no message is shown
    // about that.
    EXPECT_FALSE(QFile::exists(ProgramFolder::CounterPath(home.Path())));
}

// A store copied in with cp (0644, its journal beside it) is the user's alone after the first
// start, which says so once; the next start has nothing to say.
TEST(AppShell, ACopiedInStoreIsMadePrivateAndSaidOnce) {
    TempProgramFolder home;
    home.WriteIni(LocalSupportHost);
    // Gives both files the rights 0644, readable by group and others.
    for (const QString& name : {QStringLiteral("afdata.mdb"), QStringLiteral("perukion.ini")})
        ASSERT_TRUE(QFile::setPermissions(home.File(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadGroup |
                                                               QFileDevice::ReadOther));
    // Both starts use the same folder, so the second finds the rights that the first has set.
    for (const int start : {1, 2}) {
        SCOPED_TRACE(start);
        CloseWhenShown close(QStringLiteral("frmMain"));
        RecordingDialogs dialogs;
        NoKeyring keyring;
        ScriptedBrowser browsers;
        EXPECT_EQ(AppShell(home.Path(), dialogs, browsers, keyring).Run(), 0);
        // Qt reports the rights of the owner and of the current user separately. The test's user
        // owns the file, so 0600 shows up as both pairs.
        EXPECT_EQ(QFile::permissions(home.File(QStringLiteral("afdata.mdb"))),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser);
        if (start == 1) {
            ASSERT_EQ(dialogs.Messages.size(), 1);
            // Both files are named in one message instead of one message each.
            EXPECT_EQ(dialogs.Messages[0].Text,
                      QStringLiteral("ほかのアカウントからも読めた次のファイル・フォルダを、本人だけが使える"
                                     "ようにしました。\r\n"
                                     "afdata.mdb、perukion.ini"));
            EXPECT_EQ(dialogs.Messages[0].IconKind, UserDialogs::Icon::Information);
        } else {
            EXPECT_TRUE(dialogs.Messages.isEmpty());
        }
    }
}

TEST(AppShell, AnOlderStoreIsUpgradedBehindTheWaitWindow) {
    // The kept store of the schema before this one, and a store made now.
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older store" : "current store");
        // For the older round the folder is made without a store, and the kept file is copied in
        // below.
        TempProgramFolder home(!older);
        home.WriteIni(LocalSupportHost);
        const QString storePath = ProgramFolder::StorePath(home.Path());
        if (older) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/store_v7.mdb"), storePath));
            // Makes the copy private beforehand; otherwise the program would report the rights it
            // changed, and the check for no messages would fail.
            QFile::setPermissions(storePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // The upgrade holds the thread, so this runs in the one round of events before it, or
        // else only in the main window's loop, where no store is being upgraded.
        QString shownText;
        // Stays at -1 if the store could not be read, which no expected version matches.
        int storeVersionMeanwhile = -1;
        QTimer::singleShot(0, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QStringLiteral("frmWait") && window->isVisible()) {
                    const auto* label = window->findChild<QLabel*>(QStringLiteral("lblWait"));
                    shownText = label->text();
                    EXPECT_LE(label->sizeHint().width(), label->width()) << "the text is cut off";
                }
            }
            // A connection of its own, opened read-only, sees the version in the file without
            // taking part in the upgrade.
            QSqlDatabase probe =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
            probe.setDatabaseName(storePath);
            probe.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (probe.open()) {
                QSqlQuery query(probe);
                if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
                    storeVersionMeanwhile = query.value(0).toInt();
            }
        });
        CloseWhenShown close(QStringLiteral("frmMain"));
        RecordingDialogs dialogs;
        NoKeyring keyring;
        ScriptedBrowser browsers;
        EXPECT_EQ(AppShell(home.Path(), dialogs, browsers, keyring).Run(), 0);
        // The probe and its query ended with the lambda, so the connection can be dropped. The
        // next round adds one under the same name.
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        EXPECT_TRUE(dialogs.Messages.isEmpty());
        EXPECT_EQ(close.Closed(), 1);
        if (older) {
            EXPECT_EQ(shownText, QStringLiteral("データを新しい形式に更新しています。しばらくお待ち下さい…"));
            // Version 7 at this moment proves the order: the window was already visible while the
            // file was still in its old form.
            EXPECT_EQ(storeVersionMeanwhile, 7) << "shown before the upgrade began";
        } else {
            // A store of the current version needs no upgrade, so no wait window may appear.
            EXPECT_TRUE(shownText.isEmpty());
        }
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->objectName() == QStringLiteral("frmWait") && window->isVisible());
        auto store = home.OpenStore();
        QSqlQuery version = store->Run(QStringLiteral("PRAGMA user_version"));
        ASSERT_TRUE(version.next());
        EXPECT_EQ(version.value(0).toInt(), StoreSchema::CurrentVersion);
        // The one-time switch ran at this start, after the upgrade's transaction.
        QSqlQuery vacuum = store->Run(QStringLiteral("PRAGMA auto_vacuum"));
        ASSERT_TRUE(vacuum.next());
        // 2 is SQLite's incremental mode, in which free pages stay in the file until they are
        // asked for. It is expected in both rounds, for the upgraded store and the new one.
        EXPECT_EQ(vacuum.value(0).toInt(), 2);
    }
}

// The eleventh exit's compaction runs once the program's own connection is gone: none of its
// windows keeps another one open, and the store gives its free pages back.
TEST(AppShell, TheProgramHoldsNoSecondConnectionAtItsOwnExit) {
    TempProgramFolder home;
    home.WriteIni(LocalSupportHost);
    const QString storePath = ProgramFolder::StorePath(home.Path());
    {
        auto store = home.OpenStore();
        StoreTransaction transaction(*store);
        // 300 rows with 400 characters each are at least 120,000 bytes. Deleting them leaves their
        // pages free inside the file, so there is something to give back.
        for (int i = 0; i < 300; ++i)
            StoreRows::Add(*store, StoreRows::Advertiser{QStringLiteral("x%1").arg(i), QString(400, u'x')});
        store->Run(QStringLiteral("DELETE FROM TADMaster"));
        // Without the commit the rows and their deletion would be rolled back and leave no free
        // pages.
        transaction.Commit();
    }
    // Measured after the block above has closed the store, so that the size is final.
    const qint64 before = QFileInfo(storePath).size();
    {
        QFile counter(ProgramFolder::CounterPath(home.Path()));
        ASSERT_TRUE(counter.open(QIODevice::WriteOnly));
        // Sets the counter so that the next exit is the one that compacts the store.
        counter.write("\"11\"\r\n");
    }
    QStringList connectionsAtExit{QStringLiteral("not seen")};
    CloseWhenShown close(QStringLiteral("frmMain"));
    // Seen as the main window goes: the shell then holds only its own connection.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("frmMain"))
                QObject::connect(window, &QObject::destroyed,
                                 [&] { connectionsAtExit = QSqlDatabase::connectionNames(); });
        }
    });
    RecordingDialogs dialogs;
    NoKeyring keyring;
    ScriptedBrowser browsers;
    EXPECT_EQ(AppShell(home.Path(), dialogs, browsers, keyring).Run(), 0);
    EXPECT_EQ(close.Closed(), 1);
    EXPECT_EQ(connectionsAtExit.size(), 1) << connectionsAtExit.join(u' ').toStdString();
    // Once Run has returned, the shell's own connection must be closed as well.
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty())
        << QSqlDatabase::connectionNames().join(u' ').toStdString();
    QFile counter(ProgramFolder::CounterPath(home.Path()));
    ASSERT_TRUE(counter.open(QIODevice::ReadOnly));
    // The compaction starts the count afresh: 11 has become 1.
    EXPECT_EQ(counter.readAll(), QByteArray("\"1\"\r\n"));
    // A smaller file shows that the pages really went back to the file system, beyond being marked
    // as free.
    EXPECT_LT(QFileInfo(storePath).size(), before);
    QSqlQuery free = home.OpenStore()->Run(QStringLiteral("PRAGMA freelist_count"));
    ASSERT_TRUE(free.next());
    EXPECT_EQ(free.value(0).toInt(), 0);
}

// A store that cannot be opened, or that is missing while backups exist, is offered the newest
// sound backup by name and date; agreed, the program starts on it.
TEST(AppShell, ADamagedOrMissingStoreIsOfferedTheNewestGoodBackup) {
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged store" : "missing store");
        TempProgramFolder home;
        home.WriteIni(LocalSupportHost);
        const QString storePath = ProgramFolder::StorePath(home.Path());
        {
            auto store = home.OpenStore();
            // This row marks the store's content; finding it again at the end shows that the
            // backup was put in place.
            StoreRows::Add(*store, StoreRows::Advertiser{QStringLiteral("ad1"), QStringLiteral("x")});
            ASSERT_FALSE(
                StoreBackup::DailyAfterChange(*store, home.Path(), {}, QDateTime::currentDateTime()));
        }
        if (damaged) {
            QFile store(storePath);
            // Opening for writing empties the file, so the store is replaced by 8192 bytes that
            // SQLite cannot recognise as a database.
            ASSERT_TRUE(store.open(QIODevice::WriteOnly));
            store.write(QByteArray(8192, 'x'));
        } else {
            ASSERT_TRUE(QFile::remove(storePath));
        }
        RecordingDialogs dialogs;
        // Answers the offer in advance, since nobody is there to press a button while Run is going
        // on.
        dialogs.MessageAnswers = {UserDialogs::Answer::Yes};
        NoKeyring keyring;
        ScriptedBrowser browsers;
        CloseWhenShown close(QStringLiteral("frmMain"));
        EXPECT_EQ(AppShell(home.Path(), dialogs, browsers, keyring).Run(), 0);
        EXPECT_EQ(close.Closed(), 1);
        // Further messages may follow the offer; only the first is fixed here.
        ASSERT_GE(dialogs.Messages.size(), 1);
        EXPECT_EQ(dialogs.Messages[0].Title, QStringLiteral("バックアップから戻す"));
        EXPECT_EQ(dialogs.Messages[0].ButtonKind, UserDialogs::Buttons::YesNo);
        EXPECT_TRUE(
            dialogs.Messages[0].Text.contains(QStringLiteral("のバックアップ（読込みなし）から戻しますか？")))
            << dialogs.Messages[0].Text.toStdString();
        QSqlQuery rows = home.OpenStore()->Run(QStringLiteral("SELECT ADID FROM TADMaster"));
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toString(), QStringLiteral("ad1"));
    }
}
