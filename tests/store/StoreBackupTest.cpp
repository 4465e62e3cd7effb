/*
 * Exercises the backup functions against real files in a temporary program folder. A typical test
 * fills a store, lets it be copied, then judges the copy from outside: through the list of
 * entries, a separate raw SQLite connection or the plain bytes on disk. The time is passed in as
 * an argument, so days can go by without waiting. Several calls return an optional message, where
 * an empty one means nothing to report; EXPECT_FALSE on them is therefore the good case. It does
 * not prove that a copy was made, which is why the list is checked as well.
 */
#include "store/StoreBackup.h"
#include "platform/ProgramFolder.h"
#include "store/BackupDescriptions.h"
#include "store/SqliteHandle.h"
#include "store/StoreChoices.h"
#include "support/FileBytes.h"
#include "support/RawStoreFile.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// The fixed clock of these tests. Later moments are derived from it with addSecs and addDays, so
// "the same day" and "the next day" never depend on when the tests run.
const QDateTime Noon(QDate(2026, 3, 10), QTime(12, 0));

// The name is the same for each advertiser, because the tests tell rows apart by ADID alone.
void AddAdvertiser(StoreDb& store, const QString& adId) {
    StoreRows::Add(store, StoreRows::Advertiser{adId, QStringLiteral("x")});
}

// Makes the parent folders first and replaces whatever the file held, since WriteOnly truncates. A
// failed ASSERT here leaves only this helper: the test is marked as failed, but the caller goes
// on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps the order in which List returns the entries, so a comparison with an expected list checks
// the sorting as well as the selection.
QStringList Names(const TempProgramFolder& home) {
    QStringList names;
    for (const StoreBackup::Entry& entry : StoreBackup::List(home.Path()))
        names << QFileInfo(entry.Path).fileName();
    return names;
}

// Masks out the file type bits so that the result compares directly with an octal mode such as
// 0600. A path that cannot be read gives -1, which equals no expected mode.
int Mode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 0777)
                                                                   : -1;
}

} // namespace

TEST(StoreBackup, TheDaysFirstChangeIsCopiedCheckedAndPrivateWithItsDescriptionFiles) {
    TempProgramFolder home;
    // Line ends and non-ASCII text are included because the file is later compared byte for byte
    // with its counterpart beside the copy.
    WriteFile(home.File(QStringLiteral("data/ad1/p1.txt")), "http://example.invalid/\r\n説明\r\n");
    {
        auto store = home.OpenStore();
        // Nothing changed: no copy.
        EXPECT_FALSE(StoreBackup::DailyAfterChange(*store, home.Path(), {}, Noon));
        EXPECT_TRUE(StoreBackup::List(home.Path()).isEmpty());
        AddAdvertiser(*store, QStringLiteral("ad1"));
        // No message comes back although this call does make the copy; the single entry dated Noon
        // further down is the proof.
        EXPECT_FALSE(StoreBackup::DailyAfterChange(*store, home.Path(), {}, Noon));
        AddAdvertiser(*store, QStringLiteral("ad2"));
        // Later the same day: the first change's copy stands.
        EXPECT_FALSE(StoreBackup::DailyAfterChange(*store, home.Path(), {}, Noon.addSecs(3600)));
    }
    // Two changes and two calls, at 12:00 and 13:00, leave one entry. Its time is Noon and it
    // holds ad1 without ad2, so the later call neither added a copy nor replaced the first.
    const QList<StoreBackup::Entry> entries = StoreBackup::List(home.Path());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Of, StoreBackup::Kind::Daily);
    EXPECT_EQ(entries[0].Made, Noon);
    EXPECT_FALSE(StoreBackup::Check(entries[0].Path, home.AppSettings().DatabasePassword));
    EXPECT_EQ(Mode(StoreBackup::Folder(home.Path())), 0700);
    EXPECT_EQ(Mode(entries[0].Path), 0600);
    EXPECT_FALSE(QFile::exists(entries[0].Path + QStringLiteral("-wal"))) << "one file alone";
    const RawStoreFile copy(entries[0].Path);
    EXPECT_EQ(copy.Rows(QStringLiteral("SELECT ADID FROM TADMaster")), QStringList{QStringLiteral("ad1")});
    // The description files of a copy live in a folder named after the copy with ".data" added,
    // under the same relative path they have in data/.
    const QString linked = entries[0].Path + QStringLiteral(".data/ad1/p1.txt");
    EXPECT_EQ(FileBytes(linked), FileBytes(home.File(QStringLiteral("data/ad1/p1.txt"))));
    struct stat a {
    }, b{};
    // Both paths lie under the same temporary folder, so equal inode numbers mean two names for
    // one file and not two files with equal bytes.
    ASSERT_EQ(::stat(QFile::encodeName(linked).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(home.File(QStringLiteral("data/ad1/p1.txt"))).constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << "a hard link where the file system allows";
    // The counterpart of the Check above: a text file must produce a message. Without it, a Check
    // that never complained would pass this test.
    EXPECT_EQ(
        StoreBackup::Check(home.File(QStringLiteral("data/ad1/p1.txt")), home.AppSettings().DatabasePassword)
            .has_value(),
        true);
}

// A year of daily copies: the newest of the last 3 days, 2 weeks and 3 months stay.
TEST(StoreBackup, TheRotationOverAYearKeepsTheNewestDaysWeeksAndMonths) {
    TempProgramFolder home;
    const QString folder = StoreBackup::Folder(home.Path());
    ASSERT_TRUE(QDir().mkpath(folder));
    for (QDate day(2026, 1, 1); day <= QDate(2026, 12, 31); day = day.addDays(1)) {
        // The content is a single "x", so kind and date can only come from the file name. The name
        // pattern must stay in step with what List recognises.
        WriteFile(
            folder +
                QStringLiteral("afdata-%1-090000-daily.mdb").arg(day.toString(QStringLiteral("yyyyMMdd"))),
            "x");
        // Rotating after each day, and not once at the end, matters: a copy dropped early in the
        // year cannot come back, so the rule has to keep the right ones at each step.
        StoreBackup::Rotate(home.Path(), {});
    }
    // The other kinds keep their newest two.
    for (const char* name : {"afdata-20260105-080000-upgrade.mdb", "afdata-20260601-080000-upgrade.mdb",
                             "afdata-20261201-080000-upgrade.mdb"})
        WriteFile(folder + QString::fromLatin1(name), "x");
    // Of the three upgrade copies the one from January goes. The daily ones were already rotated
    // on the last day of the loop and stay as they are.
    StoreBackup::Rotate(home.Path(), {});
    // Newest first, with both kinds mixed by date. Days: 31, 30 and 29 December. Weeks: 31
    // December is a Thursday, so its week is already covered, and the week before ends on Sunday
    // the 27th. Months: 31 December again, then 30 November and 31 October. One copy can serve
    // several rules, so 3 + 2 + 3 places need only six daily files.
    EXPECT_EQ(Names(home), (QStringList{QStringLiteral("afdata-20261231-090000-daily.mdb"),
                                        QStringLiteral("afdata-20261230-090000-daily.mdb"),
                                        QStringLiteral("afdata-20261229-090000-daily.mdb"),
                                        QStringLiteral("afdata-20261227-090000-daily.mdb"),
                                        QStringLiteral("afdata-20261201-080000-upgrade.mdb"),
                                        QStringLiteral("afdata-20261130-090000-daily.mdb"),
                                        QStringLiteral("afdata-20261031-090000-daily.mdb"),
                                        QStringLiteral("afdata-20260601-080000-upgrade.mdb")}));
    // One day, no weeks and no months: a single daily copy is left. The filter below leaves out
    // the upgrade copies, which these three numbers do not govern.
    StoreBackup::Rotate(home.Path(), {1, 0, 0});
    EXPECT_EQ(Names(home).filter(QStringLiteral("daily")),
              QStringList{QStringLiteral("afdata-20261231-090000-daily.mdb")});
}

// A copy that fails (here backups/ cannot be made) is said once, the change stays, and once a copy
// is made again a later failure is said again.
TEST(StoreBackup, AFailedCopyIsSaidOnceAndTheChangeStays) {
    TempProgramFolder home;
    // A plain file takes the name the folder needs, so creating the folder fails whatever the
    // permissions of the user running the tests.
    WriteFile(home.File(QStringLiteral("backups")), "not a folder");
    auto store = home.OpenStore();
    AddAdvertiser(*store, QStringLiteral("ad1"));
    const std::optional<QString> said = StoreBackup::DailyAfterChange(*store, home.Path(), {}, Noon);
    ASSERT_TRUE(said);
    EXPECT_TRUE(said->contains(QStringLiteral("バックアップ"))) << said->toStdString();
    // Empty here does not mean success: the copy fails again, but the same failure has already
    // been said through this store object.
    EXPECT_FALSE(StoreBackup::DailyAfterChange(*store, home.Path(), {}, Noon.addDays(1)));
    // The failed copy must not undo or block the change that prompted it, so the row is still
    // counted.
    QSqlQuery rows = store->Run(QStringLiteral("SELECT COUNT(*) FROM TADMaster"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);

    ASSERT_TRUE(QFile::remove(home.File(QStringLiteral("backups"))));
    // The test adds no row after the first one. That one change, made through this open store,
    // still calls for a copy on a later day, both here and in the last call of the test.
    EXPECT_FALSE(StoreBackup::DailyAfterChange(*store, home.Path(), {}, Noon.addDays(2)));
    EXPECT_EQ(StoreBackup::List(home.Path()).size(), 1);
    // The folder has to go first, because a file cannot be opened for writing under the name of an
    // existing folder.
    ASSERT_TRUE(QDir(StoreBackup::Folder(home.Path())).removeRecursively());
    WriteFile(home.File(QStringLiteral("backups")), "not a folder");
    EXPECT_TRUE(StoreBackup::DailyAfterChange(*store, home.Path(), {}, Noon.addDays(3)));
}

// A copy is of one moment of the store, even while another connection writes: two tables that
// every write fills together have as many rows in the copy. A store whose pages are damaged is
// never copied: the day's copies stay as they were and nothing half-made is left.
TEST(StoreBackup, ACopyIsOfOneMomentWhileAWriterGoesOnAndADamagedStoreIsNotCopied) {
    TempProgramFolder home;
    const QString path = ProgramFolder::StorePath(home.Path());
    {
        auto store = home.OpenStore();
        // Both tables exist before the writer starts, so its first transaction can already fill
        // them.
        store->Run(QStringLiteral("CREATE TABLE Pairs (a)"));
        store->Run(QStringLiteral("CREATE TABLE Twins (a)"));
    }
    std::atomic<bool> stop = false;
    std::atomic<int> written = 0;
    // The writer has an SQLite connection of its own, opened and closed inside the thread, because
    // a Qt database connection may only be used in the thread that made it.
    std::thread writer([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Lets the writer wait up to five seconds for a lock held by someone else instead of
        // failing at once.
        sqlite3_busy_timeout(db, 5000);
        while (!stop || written < 50) {
            // One row goes into each table within a single transaction, so at any committed moment
            // the two counts are equal; a copy mixing two moments could show a difference.
            // IMMEDIATE takes the write lock at the start, before either insert. The large blobs
            // spread the tables over many pages, which gives the copy more to read while the
            // writer goes on.
            if (sqlite3_exec(db,
                             "BEGIN IMMEDIATE; INSERT INTO Pairs VALUES (randomblob(3000)); "
                             "INSERT INTO Twins VALUES (randomblob(3000)); COMMIT",
                             nullptr, nullptr, nullptr) == SQLITE_OK)
                ++written;
        }
        sqlite3_close(db);
    });
    // Take starts only after 50 commits, which is what makes the lower bound on the copied rows
    // hold.
    while (written < 50)
        std::this_thread::yield();
    const StoreBackup::Outcome made = StoreBackup::Take(path, home.Path(), StoreBackup::Kind::Daily, Noon);
    // The writer is stopped and joined before the result is asserted. A failed ASSERT returns from
    // the test, and destroying a thread that is still joinable would end the whole program.
    stop = true;
    writer.join();
    ASSERT_EQ(made.Result, StoreBackup::Outcome::What::Made) << made.Message.toStdString();
    {
        const RawStoreFile copy(made.Path);
        const QStringList counts = copy.Rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM Pairs), "
                                                            "(SELECT COUNT(*) FROM Twins)"));
        ASSERT_EQ(counts.size(), 1);
        // Rows joins the columns of a row with "|", so the one row looks like "73|73" and the two
        // sections are the two counts.
        EXPECT_EQ(counts[0].section(u'|', 0, 0), counts[0].section(u'|', 1, 1));
        EXPECT_GE(counts[0].section(u'|', 0, 0).toInt(), 50);
        EXPECT_EQ(copy.Rows(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    }

    // Damage to the pages of one table, in a store that still opens.
    int root = 0;
    {
        const RawStoreFile store(path);
        // The root page is where SQLite starts reading the table, so damage there is met by
        // whatever walks through Pairs.
        root = store.Rows(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'Pairs'"))
                   .value(0)
                   .toInt();
        // Moves all changes from the -wal into the main file and empties it. Otherwise a newer
        // version of the page in the -wal could hide the bytes overwritten below.
        store.Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // Page 1 holds the file header and the schema, and damaging it could keep the store from
    // opening at all. The check also catches a failed lookup, which gives 0.
    ASSERT_GT(root, 1);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1, so page 5, for example, starts at 4 * 4096 = 16384. The
        // factor assumes a page size of 4096 bytes; with another one the damage would land
        // elsewhere.
        ASSERT_TRUE(file.seek(static_cast<qint64>(root - 1) * 4096));
        file.write(QByteArray(64, '\x7f'));
    }
    const QStringList before = Names(home);
    const StoreBackup::Outcome refused =
        StoreBackup::Take(path, home.Path(), StoreBackup::Kind::Daily, Noon.addDays(1));
    EXPECT_EQ(refused.Result, StoreBackup::Outcome::What::Failed);
    // The text is checked too, so that a copy failing for some other reason does not pass as a
    // damaged page being found.
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("データ保管用ファイルの検査で誤りが見つかった")))
        << refused.Message.toStdString();
    EXPECT_EQ(Names(home), before);
    // The trailing star also catches side files, whose names go on after ".partial".
    EXPECT_EQ(QDir(StoreBackup::Folder(home.Path())).entryList({QStringLiteral("*.partial*")}, QDir::Files),
              QStringList());
}

TEST(StoreBackup, OpeningAnOlderStoreKeepsItAsItWasBeforeTheUpgrade) {
    // The folder starts without a store, so the version 7 fixture can be copied into its place;
    // QFile::copy refuses to overwrite.
    TempProgramFolder home(false);
    const QString path = ProgramFolder::StorePath(home.Path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/store_v7.mdb"), path));
    // QFile::copy carries the permissions over, and a read-only fixture would give a store that
    // cannot be upgraded.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(home.OpenStore());
    const QList<StoreBackup::Entry> entries = StoreBackup::List(home.Path());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Of, StoreBackup::Kind::BeforeUpgrade);
    // Version 7 in the copy shows it was taken before the upgrade changed the store, not after.
    EXPECT_EQ(RawStoreFile(entries[0].Path).Version(), 7);
    EXPECT_EQ(StoreBackup::NewestImport(entries[0].Path), QStringLiteral("2005/01/17"));
}

// A damaged store and a missing one are both brought back; the damaged one is kept aside, and the
// description files that went with the store come back too.
TEST(StoreBackup, RestorePutsTheCopyInPlaceAndKeepsTheCurrentStoreAside) {
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged store" : "missing store");
        TempProgramFolder home;
        WriteFile(home.File(QStringLiteral("data/ad1/p1.txt")), "http://example.invalid/\r\n");
        QString backup;
        {
            auto store = home.OpenStore();
            AddAdvertiser(*store, QStringLiteral("ad1"));
            // Taken between the two inserts: the copy knows ad1 but not "lost", so the rows found
            // after the restore tell which file is in place.
            backup = StoreBackup::Take(store->Path(), home.Path(), StoreBackup::Kind::Daily, Noon).Path;
            ASSERT_FALSE(backup.isEmpty());
            AddAdvertiser(*store, QStringLiteral("lost"));
        }
        const QString path = ProgramFolder::StorePath(home.Path());
        if (damaged)
            WriteFile(path, QByteArray(4096, 'x'));
        else
            ASSERT_TRUE(QFile::remove(path));
        // Without data/ the description file can only come back from the copy.
        ASSERT_TRUE(QDir(home.File(QStringLiteral("data"))).removeRecursively());

        EXPECT_FALSE(
            StoreBackup::Restore(home.Path(), backup, home.AppSettings().DatabasePassword, Noon.addDays(1)));
        auto store = home.OpenStore();
        ASSERT_TRUE(store);
        QSqlQuery rows = store->Run(QStringLiteral("SELECT ADID FROM TADMaster"));
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toString(), QStringLiteral("ad1"));
        EXPECT_FALSE(rows.next());
        EXPECT_TRUE(QFile::exists(home.File(QStringLiteral("data/ad1/p1.txt"))));
        const QStringList kept = Names(home).filter(QStringLiteral("-kept"));
        // A damaged store is still set aside under a "-kept" name, whereas a missing one leaves
        // nothing to set aside.
        EXPECT_EQ(kept.size(), damaged ? 1 : 0);
    }
    // A file that is no store of this password is refused and nothing changes.
    TempProgramFolder home;
    const QByteArray before = FileBytes(ProgramFolder::StorePath(home.Path()));
    WriteFile(home.File(QStringLiteral("other.mdb")), QByteArray(4096, 'y'));
    // Here a message is expected: the refusal. The bytes of the current store are then compared as
    // a whole, so even a partial replacement would show.
    EXPECT_TRUE(StoreBackup::Restore(home.Path(), home.File(QStringLiteral("other.mdb")),
                                     home.AppSettings().DatabasePassword, Noon));
    EXPECT_EQ(FileBytes(ProgramFolder::StorePath(home.Path())), before);
}

TEST(StoreBackup, MovingThePasswordsToTheKeyringClearsThemFromEveryBackup) {
    TempProgramFolder home;
    // Plain ASCII that is unlikely to occur by chance, so it can be searched for in the raw bytes
    // of a store.
    const QString scrambled = QStringLiteral("SCRAMBLEDPASSWORDTEXT");
    {
        auto store = home.OpenStore();
        store->Run(QStringLiteral("INSERT INTO TAfiliateIDPass (AFID, AFName, sort, ID, Password) VALUES "
                                  "('a8net', 'A8ネット', 10, 'ID', ?)"),
                   {scrambled});
        ASSERT_EQ(StoreBackup::Take(store->Path(), home.Path(), StoreBackup::Kind::Daily, Noon).Result,
                  StoreBackup::Outcome::What::Made);
    }
    const QString backup = StoreBackup::List(home.Path()).value(0).Path;
    // Shows that the text can be found in the file at all; otherwise its absence after the
    // clearing would prove nothing.
    ASSERT_TRUE(FileBytes(backup).contains(scrambled.toLatin1()));
    EXPECT_TRUE(StoreBackup::ClearPasswords(home.Path()).isEmpty());
    // The raw bytes are searched and not only the rows, because SQLite can leave old content in
    // unused parts of a file after a value is set to NULL.
    EXPECT_FALSE(FileBytes(backup).contains(scrambled.toLatin1()));
    const RawStoreFile copy(backup);
    // Only the password goes. The ID stays, and the 1 at the end is the result of IS NULL.
    EXPECT_EQ(copy.Rows(QStringLiteral("SELECT AFID, ID, Password IS NULL FROM TAfiliateIDPass")),
              QStringList{QStringLiteral("a8net|ID|1")});
    // The copy also records where the passwords now are, so it agrees with the cleared column if
    // it is restored.
    EXPECT_EQ(copy.Rows(QStringLiteral("SELECT Value FROM TChoiceMaster WHERE Name = 'PasswordPlace'")),
              QStringList{QStringLiteral("keyring")});
}

// The copy an earlier build's compaction left, once the store itself is gone, is offered and
// restored like a backup.
TEST(StoreBackup, ALeftoverCompactionCopyStandsInForAMissingStore) {
    TempProgramFolder home;
    {
        auto store = home.OpenStore();
        AddAdvertiser(*store, QStringLiteral("ad1"));
        // VACUUM INTO writes a complete, readable store to the place where a compaction leaves its
        // copy.
        store->Run(QStringLiteral("VACUUM INTO ?"), {ProgramFolder::CompactionPath(home.Path())});
    }
    ASSERT_TRUE(QFile::remove(ProgramFolder::StorePath(home.Path())));
    const QList<StoreBackup::Entry> entries = StoreBackup::List(home.Path());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Of, StoreBackup::Kind::LeftoverCopy);
    EXPECT_TRUE(StoreBackup::Describe(entries[0]).contains(QStringLiteral("整理の写し")));
    EXPECT_FALSE(
        StoreBackup::Restore(home.Path(), entries[0].Path, home.AppSettings().DatabasePassword, Noon));
    auto store = home.OpenStore();
    ASSERT_TRUE(store);
    QSqlQuery rows = store->Run(QStringLiteral("SELECT ADID FROM TADMaster"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString(), QStringLiteral("ad1"));
    // Once the store opens again, the leftover has served its turn.
    EXPECT_FALSE(QFile::exists(ProgramFolder::CompactionPath(home.Path())));
}

// A program of the copy whose description file is gone from data/: still in the store, it simply
// has no file; gone from the store too, an undo outran the copy, which is then made again.
TEST(StoreBackup, ACopyWhoseProgramAnUndoTookAwayMeanwhileIsToldApart) {
    TempProgramFolder home;
    const QString path = ProgramFolder::StorePath(home.Path());
    {
        auto store = home.OpenStore();
        for (const char* proId : {"p1", "p2"})
            StoreRows::AddWithOwners(*store,
                                     StoreRows::Program{QString::fromLatin1(proId), QStringLiteral("名前")});
    }
    // Only p1 gets a description file. p2 stays without one throughout and must not be taken for a
    // program that was undone.
    WriteFile(home.File(QStringLiteral("data/ad1/p1.txt")), "http://example.invalid/1\r\n");
    const StoreBackup::Outcome made = StoreBackup::Take(path, home.Path(), StoreBackup::Kind::Daily, Noon);
    ASSERT_EQ(made.Result, StoreBackup::Outcome::What::Made) << made.Message.toStdString();
    EXPECT_TRUE(QFile::exists(made.Path + QStringLiteral(".data/ad1/p1.txt")));
    // Removing the linked files lets ForCopy be called by itself on the same copy, as if that step
    // had not yet run.
    QDir(made.Path + QStringLiteral(".data")).removeRecursively();
    EXPECT_FALSE(BackupDescriptions::ForCopy(made.Path, path, home.Path()).Outrun) << "p2 never had a file";
    // As an undo does: the program leaves the store, then its file goes.
    home.OpenStore()->Run(QStringLiteral("DELETE FROM TProgramMaster WHERE ProID = 'p1'"));
    ASSERT_TRUE(QFile::remove(home.File(QStringLiteral("data/ad1/p1.txt"))));
    QDir(made.Path + QStringLiteral(".data")).removeRecursively();
    // p1 is still a row of the copy but is now in neither the store nor data/, which is what sets
    // Outrun. In the call before, both programs were still in the store.
    EXPECT_TRUE(BackupDescriptions::ForCopy(made.Path, path, home.Path()).Outrun);
}
