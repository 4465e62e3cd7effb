#include "ReportSamples.h"

#include "import/ImportLog.h"
#include "import/ImportUndo.h"
#include "import/RecordedImport.h"
#include "platform/ProgramFolder.h"
#include "store/StoreSchema.h"
#include "support/RawStoreFile.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

// An import kept in a store of an earlier schema undoes after the upgrade, or, where a step changed
// a table its undo data no longer fits, is retired with the reason.

namespace {

void CopyKeptStore(const TempProgramFolder& home, int version) {
    const QString path = ProgramFolder::StorePath(home.Path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/store_v%1.mdb").arg(version), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The store's file before the program opens it, as a release after this one might change it.
void ChangeFile(const TempProgramFolder& home, const QStringList& statements) {
    const RawStoreFile file(ProgramFolder::StorePath(home.Path()));
    for (const QString& statement : statements)
        file.Exec(statement);
}

int Count(StoreDb& store, const QString& sql) {
    QSqlQuery query = store.Run(sql);
    return query.next() ? query.value(0).toInt() : -1;
}

void ExpectTheOneImportRetired(StoreDb& store) {
    const QList<ImportLog::Entry> log = ImportLog(store).All();
    ASSERT_EQ(log.size(), 1);
    EXPECT_FALSE(log[0].Undoable);
    EXPECT_EQ(log[0].Retired, StoreSchema::RetiredReason());
}

ImportUndo::Result UndoNewest(StoreDb& store, const TempProgramFolder& home) {
    ImportUndo undo(store, home.Path());
    ImportUndo::Result refusal;
    const std::optional<ImportLog::Entry> entry = undo.Next(refusal);
    return entry ? undo.Run(*entry) : refusal;
}

} // namespace

TEST(StoreSchema, AnImportKeptInEveryEarlierSchemaStillUndoesAfterTheUpgrade) {
    for (int version = 3; version < StoreSchema::CurrentVersion; ++version) {
        SCOPED_TRACE(version);
        TempProgramFolder home(false);
        CopyKeptStore(home, version);
        auto store = home.OpenStore();
        ASSERT_TRUE(store);
        ASSERT_GT(
            Count(*store, QStringLiteral("SELECT COUNT(*) FROM TActionMaster WHERE ActDate = '2005/01/17'")),
            0);
        const ImportUndo::Result result = UndoNewest(*store, home);
        EXPECT_EQ(result.Kind, ImportUndo::Outcome::Undone) << result.Message.toStdString();
        EXPECT_EQ(
            Count(*store, QStringLiteral("SELECT COUNT(*) FROM TActionMaster WHERE ActDate = '2005/01/17'")),
            0);
        EXPECT_EQ(Count(*store, QStringLiteral("SELECT COUNT(*) FROM TImportLog WHERE Undone = 0")), 0);
    }
}

// SQLite applies undo data to a table with more columns than it recorded; only a table whose
// recorded columns moved no longer fits it.
TEST(StoreSchema, AColumnAddedLaterKeepsTheUndoAndAReorderedTableRetiresIt) {
    {
        SCOPED_TRACE("a column added to a table the import wrote");
        TempProgramFolder home(false);
        CopyKeptStore(home, 7);
        ChangeFile(home, {QStringLiteral("ALTER TABLE TActionMaster ADD COLUMN Note TEXT")});
        auto store = home.OpenStore();
        ASSERT_TRUE(store);
        const ImportUndo::Result result = UndoNewest(*store, home);
        EXPECT_EQ(result.Kind, ImportUndo::Outcome::Undone) << result.Message.toStdString();
    }
    {
        SCOPED_TRACE("a table whose columns are in another order");
        TempProgramFolder home(false);
        CopyKeptStore(home, 7);
        ChangeFile(home,
                   {QStringLiteral("CREATE TABLE TYMMasterNew (YMName TEXT NOT NULL, YMID TEXT NOT NULL "
                                   "PRIMARY KEY CHECK (length(YMID) = 6))"),
                    QStringLiteral("INSERT INTO TYMMasterNew SELECT YMName, YMID FROM TYMMaster"),
                    QStringLiteral("PRAGMA legacy_alter_table = ON"), QStringLiteral("DROP TABLE TYMMaster"),
                    QStringLiteral("ALTER TABLE TYMMasterNew RENAME TO TYMMaster")});
        auto store = home.OpenStore();
        ASSERT_TRUE(store);
        ExpectTheOneImportRetired(*store);
        const ImportUndo::Result result = UndoNewest(*store, home);
        EXPECT_EQ(result.Kind, ImportUndo::Outcome::TooOld);
        EXPECT_EQ(result.Message,
                  QStringLiteral(
                      "2005/01/17 の速報の読込みは、ペルキオンの更新前の読込みのため、取り消せません。"));
        EXPECT_GT(Count(*store, QStringLiteral("SELECT COUNT(*) FROM TActionMaster")), 0);
    }
}

// The hash of the undo data kept before the column existed is made by the upgrade.
TEST(StoreSchema, TheUpgradeKeepsAHashOfEveryKeptUndoRecord) {
    TempProgramFolder home(false);
    CopyKeptStore(home, 7);
    auto store = home.OpenStore();
    EXPECT_EQ(Count(*store, QStringLiteral("SELECT COUNT(*) FROM TImportLog WHERE UndoData IS NOT NULL AND "
                                           "length(UndoHash) = 64")),
              1);
    const QByteArray data = *ImportLog(*store).UndoData(1);
    EXPECT_TRUE(ImportLog(*store).UndoDataIntact(1, data));
    EXPECT_FALSE(ImportLog(*store).UndoDataIntact(1, data.chopped(1)));
}

// An undo record of this release names its columns: a step that renames one of them retires it.
TEST(StoreSchema, AStepThatRenamesARecordedColumnRetiresTheUndoRecordsOfThisRelease) {
    TempProgramFolder home;
    {
        auto store = home.OpenStore();
        ASSERT_EQ(RecordedImport(*store, home.Path(), 31)
                      .Run(QStringLiteral("2005/01/17"), {QStringLiteral("report.csv"), QStringLiteral("h")},
                           ReportSamples::Rows({ReportSamples::Record()}))
                      .Kind,
                  ReportImporter::Outcome::Completed);
    }
    // As a later step would, seen by this release's upgrade as one it has still to make.
    ChangeFile(home, {QStringLiteral("PRAGMA legacy_alter_table = ON"),
                      QStringLiteral("ALTER TABLE TYMMaster RENAME COLUMN YMName TO YMLabel"),
                      QStringLiteral("PRAGMA user_version = %1").arg(StoreSchema::CurrentVersion - 1)});
    auto store = home.OpenStore();
    ASSERT_TRUE(store);
    ExpectTheOneImportRetired(*store);
}
