/*
 * Runs the exit step on real files in a temporary folder and checks the launch counter together
 * with the compaction of the store. Each test prepares the counter file, calls Shutdown::Run and
 * reads both files back. A run that finds less than 11 only counts up; one that finds 11 or more
 * gives back free pages and restarts the counter at 1. If a writer blocks that work, the count
 * goes on rising, so the following exit tries again.
 */
#include "app/Shutdown.h"
#include "app/LaunchCounter.h"
#include "platform/ProgramFolder.h"
#include "support/FileBytes.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file object closes on return, so the bytes are on disk before Shutdown reads them. A failed
// ASSERT here leaves only this helper, not the calling test.
void WriteCounter(const TempProgramFolder& home, const QByteArray& content) {
    QFile file(ProgramFolder::CounterPath(home.Path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray CounterFile(const TempProgramFolder& home) {
    return FileBytes(ProgramFolder::CounterPath(home.Path()));
}

QByteArray StoreFile(const TempProgramFolder& home) {
    return FileBytes(ProgramFolder::StorePath(home.Path()));
}

// Leaves most of the store's pages free, as only a deletion can.
void AddAndDropRows(StoreDb& store) {
    // The 500 rows hold at least 200,000 characters. SQLite keeps the pages of deleted rows in the
    // file as free pages, so the file stays large after the commit. The DELETE has no condition,
    // so a row that must survive has to be added after this call.
    StoreTransaction transaction(store);
    for (int i = 0; i < 500; ++i)
        StoreRows::Add(store, StoreRows::Advertiser{QStringLiteral("x%1").arg(i), QString(400, u'x')});
    store.Run(QStringLiteral("DELETE FROM TADMaster"));
    transaction.Commit();
}

// Returns the first column of the first row, or -1 without a row, which no page count can be.
qint64 Pragma(StoreDb& store, const QString& pragma) {
    QSqlQuery query = store.Run(pragma);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// Identifies the file itself rather than its path: a new file renamed over the store would keep
// the name but have another inode.
ino_t Inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(Shutdown, CountsEachExit) {
    // A missing file (nullopt), an empty one and unreadable text all count as no earlier exit and
    // give 1. The last case pins the threshold from below: 10 is read, 11 is written, and
    // compaction waits for the run that reads 11.
    const std::vector<std::pair<std::optional<QByteArray>, QByteArray>> cases{
        {std::nullopt, "\"1\"\r\n"},
        {"", "\"1\"\r\n"},
        {"nonsense", "\"1\"\r\n"},
        {"\"10\"\r\n", "\"11\"\r\n"},
    };
    for (const auto& [before, after] : cases) {
        TempProgramFolder home;
        if (before)
            WriteCounter(home, *before);
        const Shutdown::Result result = Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
        EXPECT_FALSE(result.Compacted);
        EXPECT_EQ(CounterFile(home), after);
    }
}

TEST(Shutdown, TheEleventhExitGivesBackFreePagesInPlaceAndRestartsTheCounter) {
    for (const bool freedSpace : {true, false}) {
        SCOPED_TRACE(freedSpace ? "with free pages" : "without free pages");
        TempProgramFolder home;
        {
            auto store = home.OpenStore();
            // 2 is SQLite's incremental mode, in which free pages can be cut off the end of the
            // file without rewriting all of it.
            ASSERT_EQ(Pragma(*store, QStringLiteral("PRAGMA auto_vacuum")), 2)
                << "a new store vacuums incrementally";
            if (freedSpace)
                AddAndDropRows(*store);
            // Added after the deletion so that one row survives, to be found again once the pages
            // are gone.
            StoreRows::Add(*store, StoreRows::Advertiser{QStringLiteral("a1"), QStringLiteral("広告主")});
        }
        const QByteArray before = StoreFile(home);
        const ino_t inode = Inode(ProgramFolder::StorePath(home.Path()));
        WriteCounter(home, "\"11\"\r\n");
        const Shutdown::Result result = Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
        EXPECT_EQ(result.Compacted, freedSpace);
        EXPECT_EQ(CounterFile(home), QByteArray("\"1\"\r\n"));
        EXPECT_EQ(Inode(ProgramFolder::StorePath(home.Path())), inode) << "never a file in the store's place";
        // The dropped rows made up most of the file, so less than half may remain. Without free
        // pages the file must stay the same byte for byte, though the counter restarts in both
        // cases.
        if (freedSpace)
            EXPECT_LT(StoreFile(home).size(), before.size() / 2);
        else
            EXPECT_EQ(StoreFile(home), before);
        auto store = home.OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(Pragma(*store, QStringLiteral("PRAGMA freelist_count")), 0);
        QSqlQuery query = store->Run(QStringLiteral("SELECT ADName FROM TADMaster"));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QString::fromUtf8("広告主"));
        EXPECT_FALSE(query.next());
    }
}

// A read-only command reading the store at the moment of the eleventh exit (a view piped into a
// pager) once made the store unopenable: its -wal stayed beside a file that had taken the store's
// place. Now the reader's snapshot stays valid and the store is only ever changed in place.
TEST(Shutdown, AReaderHeldAcrossTheEleventhExitKeepsItsRowsAndTheStoreOpens) {
    TempProgramFolder home;
    AddAndDropRows(*home.OpenStore());
    StoreRows::Add(*home.OpenStore(), StoreRows::Advertiser{QStringLiteral("a1"), QStringLiteral("x")});
    const ino_t inode = Inode(ProgramFolder::StorePath(home.Path()));
    WriteCounter(home, "\"11\"\r\n");
    {
        StoreDb::OpenResult reader =
            StoreDb::Open(ProgramFolder::StorePath(home.Path()), home.AppSettings().DatabasePassword,
                          StoreDb::Access::ReadOnly);
        ASSERT_TRUE(reader.Store);
        reader.Store->Begin();
        QSqlQuery held = reader.Store->Run(QStringLiteral("SELECT ADID FROM TADMaster"));
        // A plain BEGIN in SQLite takes no snapshot yet; the first read does. The query must
        // therefore be stepped before Shutdown runs, and it stays unfinished across that call.
        ASSERT_TRUE(held.next());

        Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
        // A reader does not hold the counter back, unlike the writer in the next test.
        EXPECT_EQ(CounterFile(home), QByteArray("\"1\"\r\n"));

        QSqlQuery again = reader.Store->Run(QStringLiteral("SELECT ADID FROM TADMaster"));
        ASSERT_TRUE(again.next());
        EXPECT_EQ(again.value(0).toString(), QStringLiteral("a1"));
        EXPECT_FALSE(again.next());
        // Both queries are finished first, so that no statement is still reading when the
        // transaction ends.
        again.finish();
        held.finish();
        reader.Store->Rollback();
    }
    EXPECT_EQ(Inode(ProgramFolder::StorePath(home.Path())), inode);
    auto store = home.OpenStore();
    ASSERT_TRUE(store);
    // SQLite answers with the single row "ok" when it finds no damage.
    QSqlQuery check = store->Run(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    QSqlQuery rows = store->Run(QStringLiteral("SELECT ADID FROM TADMaster"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString(), QStringLiteral("a1"));
    EXPECT_EQ(Pragma(*store, QStringLiteral("PRAGMA freelist_count")), 0);
}

// Another writer at that moment leaves the pages to the next exit.
TEST(Shutdown, AWriterHeldAcrossTheEleventhExitLeavesTheCompactionToTheNextExit) {
    TempProgramFolder home;
    AddAndDropRows(*home.OpenStore());
    WriteCounter(home, "\"11\"\r\n");
    {
        auto writer = home.OpenStore();
        // IMMEDIATE takes the write lock at once, without any change to the store, so Shutdown
        // finds it taken.
        writer->Run(QStringLiteral("BEGIN IMMEDIATE"));
        const Shutdown::Result result = Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
        EXPECT_FALSE(result.Compacted);
        EXPECT_EQ(CounterFile(home), QByteArray("\"12\"\r\n"));
        writer->Run(QStringLiteral("ROLLBACK"));
    }
    // This run reads 12, which shows that the threshold is "at least 11" and not "exactly 11".
    EXPECT_TRUE(Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword).Compacted);
    EXPECT_EQ(CounterFile(home), QByteArray("\"1\"\r\n"));
}

TEST(Shutdown, ACounterThatCannotBeWrittenIsReported) {
    TempProgramFolder home;
    QDir().mkdir(ProgramFolder::CounterPath(home.Path())); // a folder where the file should be
    const Shutdown::Result result = Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
    // Only the presence of a message is checked, not its wording.
    EXPECT_TRUE(result.Message);
}
