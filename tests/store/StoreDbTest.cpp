/*
 * Checks how a store is opened, refused and read. Each test works on a store of its own in a
 * temporary folder, and the refusals are told apart by the error that Open returns. Rows are added
 * through StoreRows and read back either with a Qt query from Run or with an SqliteStatement on
 * the bare SQLite handle. Failed statements surface as a StoreError exception, whereas failures to
 * open or create are returned as values.
 */
#include "platform/ProgramFolder.h"
#include "store/SqliteStatement.h"
#include "store/StoreError.h"
#include "store/StoreValue.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// EndDate is passed as an empty QVariant, so the row holds NULL there; the ordering test relies on
// this when it checks that the view passes the NULL on.
void AddProgram(StoreDb& store, const QString& proId, int cateId, const QString& adId) {
    StoreRows::Add(store, StoreRows::Program{.ProID = proId,
                                             .ProName = QStringLiteral("name ") + proId,
                                             .CateID = cateId,
                                             .ADID = adId,
                                             .EndDate = QVariant()});
}

// Gives -1 when no number comes back, so that a failed count is not mistaken for an empty table.
std::int64_t PeriodCount(StoreDb& store) {
    return SqliteStatement(SqliteHandle(store), "SELECT count(*) FROM TYMMaster").FirstInteger().value_or(-1);
}

} // namespace

TEST(StoreDb, RefusesAStoreThatCannotBeOpened) {
    TempProgramFolder home;
    const QString path = ProgramFolder::StorePath(home.Path());

    EXPECT_EQ(StoreDb::Open(path, QStringLiteral("another0000000")).Error, StoreDb::OpenError::WrongPassword);
    EXPECT_EQ(StoreDb::Open(home.File(QStringLiteral("none.mdb")), QString()).Error,
              StoreDb::OpenError::Missing);

    TempProgramFolder notAStore(false);
    // Right place and right password, but the content is no SQLite file, so the error must be
    // about the file itself.
    QFile text(ProgramFolder::StorePath(notAStore.Path()));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(8192, 'x'));
    text.close();
    EXPECT_EQ(StoreDb::Open(text.fileName(), home.AppSettings().DatabasePassword).Error,
              StoreDb::OpenError::NotAStore);

    TempProgramFolder damaged;
    QFile file(ProgramFolder::StorePath(damaged.Path()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The 100 bytes of the SQLite file header stay, so the file still looks like a store from its
    // start. The next 8192 bytes are overwritten, up to offset 8292, which takes in the rest of
    // the first page with its schema.
    bytes.replace(100, 4096 * 2, QByteArray(4096 * 2, '\x5a'));
    // readAll left the position at the end, where the write would append instead of replacing.
    file.seek(0);
    file.write(bytes);
    file.close();
    const auto opened = StoreDb::Open(file.fileName(), damaged.AppSettings().DatabasePassword);
    EXPECT_FALSE(opened.Store);
    // Either verdict is accepted for such damage, as long as no store is handed out.
    EXPECT_TRUE(opened.Error == StoreDb::OpenError::Damaged || opened.Error == StoreDb::OpenError::NotAStore)
        << opened.Detail.toStdString();
}

TEST(StoreDb, RefusesAStoreLockedByAnotherWriter) {
    TempProgramFolder home;
    const QString path = ProgramFolder::StorePath(home.Path());
    {
        // A named connection of its own, so that it counts as another writer beside the one Open
        // makes.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(path);
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        EXPECT_EQ(StoreDb::Open(path, home.AppSettings().DatabasePassword).Error, StoreDb::OpenError::Locked);
        lock.exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    // Done outside the block, because Qt requires that no QSqlDatabase or QSqlQuery still uses a
    // connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    // The same file and password now work, so the lock was the only reason for the refusal.
    EXPECT_TRUE(StoreDb::Open(path, home.AppSettings().DatabasePassword).Store);
}

// Opened for reading, the store answers through its own SQLite connection at once and through a
// Qt one made when first asked; neither writes, and both see the same rows.
TEST(StoreDb, AStoreOpenedForReadingReadsThroughBothConnectionsAndWritesNothing) {
    TempProgramFolder home;
    // The writing store is a temporary that ends with this statement, so it is gone before the
    // store is opened for reading.
    StoreRows::Add(*home.OpenStore(),
                   StoreRows::Period{QStringLiteral("200501"), QStringLiteral("2005年01月")});
    auto opened = StoreDb::Open(ProgramFolder::StorePath(home.Path()), home.AppSettings().DatabasePassword,
                                StoreDb::Access::ReadOnly);
    ASSERT_TRUE(opened.Store) << opened.Detail.toStdString();
    StoreDb& store = *opened.Store;
    ASSERT_NE(store.ReadingHandle(), nullptr);
    EXPECT_EQ(SqliteHandle(store), store.ReadingHandle());
    EXPECT_EQ(SqliteStatement(SqliteHandle(store), "SELECT YMName FROM TYMMaster").FirstText(),
              QStringLiteral("2005年01月"));
    // This goes through the Qt connection, whereas the SqliteStatement above used the reading
    // handle.
    QSqlQuery names = store.Run(QStringLiteral("SELECT YMName FROM TYMMaster WHERE YMID = ?"), {"200501"});
    ASSERT_TRUE(names.next());
    EXPECT_EQ(names.value(0).toString(), QStringLiteral("2005年01月"));
    EXPECT_THROW(store.Run(QStringLiteral("DELETE FROM TYMMaster")), StoreError);
    EXPECT_THROW(SqliteStatement(SqliteHandle(store), "DELETE FROM TYMMaster").Execute(), StoreError);
    // Releases the query's statement before the store closes the connection under it.
    names.finish();
    store.Close();
    EXPECT_EQ(store.ReadingHandle(), nullptr);
    // Counts from a freshly opened store that the row survived both attempts to delete it.
    EXPECT_EQ(PeriodCount(*home.OpenStore()), 1);
}

TEST(StoreDb, ViewsGiveNumbersNeverNull) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    StoreRows::Add(*store, StoreRows::Period{QStringLiteral("200501"), QStringLiteral("2005年01月")});
    AddProgram(*store, QStringLiteral("p1"), 1, QStringLiteral("a1"));
    // Only the keys of the day are given and no figures, which is the case where a view could let
    // a NULL through.
    StoreRows::Add(*store,
                   StoreRows::Day{.ProID = QStringLiteral("p1"), .ActDate = QStringLiteral("2005/01/17")});
    for (const QString& view :
         {QStringLiteral("QRYMTotal"), QStringLiteral("QRADTotal"), QStringLiteral("QADateMaster"),
          QStringLiteral("QAADTotal"), QStringLiteral("QADayReport")}) {
        QSqlQuery query = store->Run(QStringLiteral("SELECT * FROM ") + view);
        // Each view must give a row; an empty result would leave the loop below with nothing to
        // check.
        ASSERT_TRUE(query.next()) << view.toStdString();
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            EXPECT_FALSE(StoreValue::IsNull(query.value(i)))
                << view.toStdString() << "." << record.fieldName(i).toStdString();
    }
}

TEST(StoreDb, ProgramMasterIsOrderedByCategoryThenAdvertiser) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    AddProgram(*store, QStringLiteral("p1"), 2, QStringLiteral("b"));
    AddProgram(*store, QStringLiteral("p2"), 1, QStringLiteral("z"));
    AddProgram(*store, QStringLiteral("p3"), 2, QStringLiteral("a"));
    AddProgram(*store, QStringLiteral("p4"), -1, QStringLiteral("m"));
    AddProgram(*store, QStringLiteral("p5"), 1, QStringLiteral("c"));
    QSqlQuery query = store->Run(QStringLiteral("SELECT ProID, CateName, EndDate FROM QProgramMaster"));
    QStringList order;
    while (query.next()) {
        order << query.value(0).toString();
        EXPECT_TRUE(StoreValue::IsNull(query.value(2)));
    }
    // Category first: p4 (-1), then p5 and p2 (1), then p3 and p1 (2). Within a category the
    // advertiser decides: c before z, a before b. The rows were inserted in another order, so
    // insertion order would not pass.
    EXPECT_EQ(order, (QStringList{"p4", "p5", "p2", "p3", "p1"}));
}

TEST(StoreDb, AFailedStatementThrowsAStoreError) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    EXPECT_THROW(store->Run(QStringLiteral("SELECT * FROM NoSuchTable")), StoreError);
}

TEST(StoreDb, CreateRefusesAnExistingStore) {
    TempProgramFolder home;
    // A true result is the refusal. The store then still opens with its own password and not with
    // "x", so it was not replaced.
    EXPECT_TRUE(StoreDb::CreateNew(ProgramFolder::StorePath(home.Path()), QStringLiteral("x")));
    EXPECT_TRUE(home.OpenStore());
}
