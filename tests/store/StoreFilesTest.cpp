/*
 * Tests what happens to the files around a store when it is opened, and its change to incremental
 * vacuum. The first tests arrange side files by hand, in states that a normal close would not
 * leave behind, then open the store and look at the folder. The vacuum tests run the switch on one
 * fixture per store version and, separately, feed made-up disk figures to the decision whether
 * there is room. Row contents are compared as lists of strings taken before and after.
 */
#include "platform/ProgramFolder.h"
#include "store/StoreVacuum.h"
#include "support/RawStoreFile.h"
#include "support/TempProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <optional>

// The files beside the store: a stray -wal, a leftover compaction copy, and the one-time switch to
// incremental vacuum.

namespace {

QStringList Rows(StoreDb& store, const QString& sql) {
    return RawStoreFile::RowsOf(store.Database(), sql);
}

// A textual fingerprint of the store: the rows of five views and the import log, in a fixed order,
// so two states compare with one equality. Of UndoData only the length goes in, so a change of its
// bytes at equal length would not show.
QStringList Contents(StoreDb& store) {
    QStringList rows;
    for (const char* view : {"QRYMTotal", "QRADTotal", "QADateMaster", "QAADTotal", "QProgramMaster"})
        rows << Rows(store, QStringLiteral("SELECT * FROM ") + QString::fromLatin1(view));
    rows << Rows(store, QStringLiteral("SELECT ImportID, ReportDate, length(UndoData) FROM TImportLog"));
    return rows;
}

// Expects a folder without a store, since QFile::copy does not overwrite. EXPECT is used because
// ASSERT cannot stand in a function that returns a value. The permissions are set because the copy
// takes over those of the fixture, which may be read-only.
QString CopyFixture(const TempProgramFolder& home, const QString& name) {
    const QString path = ProgramFolder::StorePath(home.Path());
    EXPECT_TRUE(QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/") + name, path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace

// The earlier compaction left a rollback-journal copy in the store's place with the old store's
// -wal beside it, whose frames SQLite would write into the copy.
TEST(StoreFiles, AStrayWalBesideARollbackJournalStoreIsMovedAsideAndTheStoreOpensAsItIs) {
    TempProgramFolder home;
    const QString storePath = ProgramFolder::StorePath(home.Path());
    const QString copyPath = home.File(QStringLiteral("copy.mdb"));
    {
        auto store = home.OpenStore();
        store->Run(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('a1', 'before')"));
        store->Run(QStringLiteral("VACUUM INTO ?"), {copyPath});
    }
    QStringList expected;
    {
        // The copy's own rows, seen without any -wal beside it.
        StoreDb::OpenResult copy = StoreDb::Open(copyPath, home.AppSettings().DatabasePassword);
        ASSERT_TRUE(copy.Store);
        // What the store must show later: the state with "before" and without the rows added
        // afterwards.
        expected = Contents(*copy.Store) + Rows(*copy.Store, QStringLiteral("SELECT * FROM TADMaster"));
    }
    // The copy has been opened as a store by now, so a fresh one is made below. VACUUM INTO also
    // refuses a target that already has content.
    ASSERT_TRUE(QFile::remove(copyPath));
    QByteArray strayWal;
    {
        auto store = home.OpenStore();
        store->Run(QStringLiteral("VACUUM INTO ?"), {copyPath});
        // The old store's later changes stay in its -wal while its connection holds them there.
        RawStoreFile old(storePath);
        // Without automatic checkpoints the 50 inserts stay in the -wal. The setting belongs to
        // this connection alone, so the inserts must go through it.
        old.Exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        for (int i = 0; i < 50; ++i)
            old.Exec(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('b%1', 'after')").arg(i));
        QFile wal(storePath + QStringLiteral("-wal"));
        ASSERT_TRUE(wal.open(QIODevice::ReadOnly));
        // Read while both connections are open, because the last one to close would normally move
        // the changes into the store and delete the -wal.
        strayWal = wal.readAll();
        ASSERT_GT(strayWal.size(), 0);
    }
    // The old store and its side files go before the copy takes the name; QFile::rename does not
    // overwrite either.
    ASSERT_TRUE(QFile::remove(storePath));
    QFile::remove(storePath + QStringLiteral("-wal"));
    QFile::remove(storePath + QStringLiteral("-shm"));
    ASSERT_TRUE(QFile::rename(copyPath, storePath));
    {
        QFile wal(storePath + QStringLiteral("-wal"));
        ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
        // Puts the saved bytes beside a store they do not belong to. Applied to it, they would
        // bring in the "after" rows or damage its pages.
        wal.write(strayWal);
        QFile shm(storePath + QStringLiteral("-shm"));
        ASSERT_TRUE(shm.open(QIODevice::WriteOnly));
        shm.write(QByteArray(32768, '\0'));
    }

    StoreDb::OpenResult opened = StoreDb::Open(storePath, home.AppSettings().DatabasePassword);
    ASSERT_TRUE(opened.Store) << StoreDb::DescribeOpenFailure(opened).toStdString();
    // One notice covers both files that were moved.
    ASSERT_EQ(opened.Notices.size(), 1);
    EXPECT_TRUE(opened.Notices[0].contains(QStringLiteral("afdata.mdb.stray-")))
        << opened.Notices[0].toStdString();
    // Equal to the copy opened by itself, so none of the stray changes got in.
    EXPECT_EQ(Contents(*opened.Store) + Rows(*opened.Store, QStringLiteral("SELECT * FROM TADMaster")),
              expected);
    EXPECT_EQ(Rows(*opened.Store, QStringLiteral("PRAGMA integrity_check")),
              QStringList{QStringLiteral("ok")});
    opened.Store.reset();
    const QStringList kept = QDir(home.Path()).entryList({QStringLiteral("afdata.mdb.stray-*")}, QDir::Files);
    // Both side files were set aside. The list is sorted by name, so "-shm" comes before "-wal".
    ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
    EXPECT_TRUE(kept[0].endsWith(QStringLiteral("-shm")) && kept[1].endsWith(QStringLiteral("-wal")));
    QFile keptWal(home.File(kept[1]));
    ASSERT_TRUE(keptWal.open(QIODevice::ReadOnly));
    // The content is compared too: moving the file must not lose or alter the changes it holds.
    EXPECT_EQ(keptWal.readAll(), strayWal) << "kept as it was";

    // The store's own -wal, after a kill with changes not yet checkpointed, is the store's and stays.
    QByteArray ownWal;
    {
        auto store = home.OpenStore();
        RawStoreFile writer(storePath);
        writer.Exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        writer.Exec(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('c1', 'own')"));
        // Copied while the connections are still open, which imitates a program killed before its
        // changes reached the store.
        QFile::copy(storePath + QStringLiteral("-wal"), home.File(QStringLiteral("own-wal")));
    }
    // Clears the way, as QFile::copy fails when the target exists.
    QFile::remove(storePath + QStringLiteral("-wal"));
    ASSERT_TRUE(QFile::copy(home.File(QStringLiteral("own-wal")), storePath + QStringLiteral("-wal")));
    StoreDb::OpenResult again = StoreDb::Open(storePath, home.AppSettings().DatabasePassword);
    ASSERT_TRUE(again.Store);
    // No notice means that the -wal was taken as the store's own and not moved aside, unlike in
    // the first half of the test.
    EXPECT_TRUE(again.Notices.isEmpty());
}

TEST(StoreFiles, ALeftoverCompactionCopyGoesOnceTheStoreOpensAndStaysWhileTheStoreIsMissing) {
    TempProgramFolder home;
    const QString leftover = ProgramFolder::CompactionPath(home.Path());
    const QString storePath = ProgramFolder::StorePath(home.Path());
    {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Not a readable store, so its fate has to depend on the store beside it and not on its
        // own content.
        file.write("partial");
    }
    ASSERT_TRUE(QFile::rename(storePath, home.File(QStringLiteral("elsewhere.mdb"))));
    EXPECT_EQ(StoreDb::Open(storePath, home.AppSettings().DatabasePassword).Error,
              StoreDb::OpenError::Missing);
    // With the store missing, the leftover might be the only copy of the data, so a failed open
    // must not remove it.
    EXPECT_TRUE(QFile::exists(leftover));
    ASSERT_TRUE(QFile::rename(home.File(QStringLiteral("elsewhere.mdb")), storePath));
    // Only shown, the folder is left alone.
    EXPECT_TRUE(
        StoreDb::Open(storePath, home.AppSettings().DatabasePassword, StoreDb::Access::ReadOnly).Store);
    EXPECT_TRUE(QFile::exists(leftover));
    // The same store opened for writing, in contrast to the read-only open above, is what removes
    // the leftover.
    EXPECT_TRUE(home.OpenStore());
    EXPECT_FALSE(QFile::exists(leftover));
}

TEST(StoreFiles, EveryKeptStoreSwitchesOnceToIncrementalVacuumWithItsRowsIntact) {
    for (int version = 1; version <= 7; ++version) {
        SCOPED_TRACE(version);
        TempProgramFolder home(false);
        CopyFixture(home, QStringLiteral("store_v%1.mdb").arg(version));
        auto store = home.OpenStore();
        ASSERT_TRUE(store);
        // Taken after opening, so any upgrade from the fixture's version is already in it and only
        // the switch can make a difference.
        const QStringList before = Contents(*store);
        // A precondition: on a store that is already incremental the switch would have nothing to
        // do.
        ASSERT_FALSE(StoreVacuum::IsIncremental(*store));
        const StoreVacuum::Switch done = StoreVacuum::SwitchToIncremental(*store);
        EXPECT_EQ(done.What, StoreVacuum::Switch::Kind::Switched) << done.Message.toStdString();
        EXPECT_TRUE(StoreVacuum::IsIncremental(*store));
        EXPECT_EQ(Contents(*store), before);
        // A second call must notice the mode and leave the store alone.
        EXPECT_EQ(StoreVacuum::SwitchToIncremental(*store).What,
                  StoreVacuum::Switch::Kind::AlreadyIncremental);
        // Closes the store so that the checks below read the mode and the rows from the file, not
        // from a connection that remembers them.
        store.reset();
        auto reopened = home.OpenStore();
        EXPECT_TRUE(StoreVacuum::IsIncremental(*reopened));
        EXPECT_EQ(Rows(*reopened, QStringLiteral("PRAGMA integrity_check")),
                  QStringList{QStringLiteral("ok")});
        EXPECT_EQ(Contents(*reopened), before);
    }
}

// The switch waits for room, and a free space that could not be read is said as unknown, never as
// 0 MB: it waits too, naming the folder it could not read.
TEST(StoreFiles, TheSwitchWaitsForRoomAndSaysAnUnknownFreeSpaceAsUnknown) {
    constexpr qint64 Mb = 1024 * 1024;
    // The store size that the cases build on. The store's disk needs two copies (200 MB) and the
    // temporary folder one (100 MB); when both are on one disk the needs add up to 300 MB.
    constexpr qint64 Size = 100 * Mb;
    const QString store = QStringLiteral("/home/u/perukion");
    const QString temporary = QStringLiteral("/var/tmp");
    struct Case {
        const char* name;
        // In order: the store's folder and its free space, the temporary folder and its free
        // space, and whether both are on the same disk. A free space of nullopt is one that could
        // not be read.
        StoreVacuum::Room room;
        // Empty when the switch may go ahead, otherwise the reason for waiting.
        std::optional<StoreVacuum::Switch::Kind> waits;
        QString said;
    };
    // The first two cases have exactly the space needed, so the limits count as enough. In the
    // third, 250 MB would do for the store's part alone but not for the 300 MB of a shared disk.
    const Case cases[] = {
        {"room on two disks", {store, 200 * Mb, temporary, 100 * Mb, false}, std::nullopt, {}},
        {"room on one disk", {store, 300 * Mb, temporary, 300 * Mb, true}, std::nullopt, {}},
        {"one disk needs three copies",
         {store, 250 * Mb, temporary, 250 * Mb, true},
         StoreVacuum::Switch::Kind::NoSpace,
         QStringLiteral("/home/u/perukion の空き 250.0 MB、必要 300 MB")},
        {"the temporary folder is short",
         {store, 500 * Mb, temporary, 50 * Mb, false},
         StoreVacuum::Switch::Kind::NoSpace,
         QStringLiteral("/var/tmp の空き 50.0 MB、必要 100 MB")},
        {"the store's folder cannot be read",
         {store, std::nullopt, temporary, 500 * Mb, false},
         StoreVacuum::Switch::Kind::SpaceUnknown,
         QStringLiteral("/home/u/perukion のディスクの空きを確かめる必要がありますが、調べられませんでした")},
        {"the temporary folder cannot be read",
         {store, 500 * Mb, temporary, std::nullopt, false},
         StoreVacuum::Switch::Kind::SpaceUnknown,
         QStringLiteral("/var/tmp のディスクの空きを確かめる")},
        {"no temporary folder at all",
         {store, 500 * Mb, QString(), std::nullopt, false},
         StoreVacuum::Switch::Kind::SpaceUnknown,
         QStringLiteral("一時ファイル用のフォルダのディスクの空き")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<StoreVacuum::Switch> verdict = StoreVacuum::Verdict(Size, c.room);
        // ASSERT and not EXPECT, because both values are dereferenced below and must be present
        // together.
        ASSERT_EQ(verdict.has_value(), c.waits.has_value());
        if (!verdict)
            continue;
        EXPECT_EQ(verdict->What, *c.waits);
        EXPECT_TRUE(verdict->Message.contains(c.said)) << verdict->Message.toStdString();
        // The cases that wait have at least 50 MB free or an unknown figure, so a message giving 0
        // would mean that an unread value was printed as a number.
        EXPECT_FALSE(verdict->Message.contains(QStringLiteral("空き 0"))) << verdict->Message.toStdString();
    }
}
