/*
 * Checks how a store with an earlier schema is brought up to date, and how a file that cannot be
 * used is refused. Both tests copy a kept store into a temporary program folder, look at it
 * through a raw handle, open it through the program's own code, then look again through a new raw
 * handle. The first test expects the schema of a freshly made store and unchanged totals. The
 * second expects an error and a file with the same schema and version as before.
 */
#include "store/StoreSchema.h"
#include "platform/ProgramFolder.h"
#include "store/StoreError.h"
#include "support/RawStoreFile.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// One store made by each earlier version of the program, named by its schema.
const char* const KeptStores[] = {"store_v1.mdb", "store_v2.mdb", "store_v3.mdb", "store_v4.mdb",
                                  "store_v5.mdb", "store_v6.mdb", "store_v7.mdb", "store_v8.mdb"};

using RawFile = RawStoreFile;

// QFile::copy does not overwrite, so the home must not hold a store yet; the callers pass false to
// TempProgramFolder. A failed copy marks the test as failed but still returns the path.
QString CopyKeptStore(const TempProgramFolder& home, const char* name) {
    const QString path = ProgramFolder::StorePath(home.Path());
    EXPECT_TRUE(QFile::copy(QStringLiteral(PERUKION_TEST_DATA "/") + QString::fromLatin1(name), path));
    // QFile::copy carries over the permissions of its source, and a read-only copy could not be
    // upgraded.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace

TEST(StoreSchema, EveryKeptStoreUpgradesToWhatInitMakes) {
    TempProgramFolder fresh;
    QStringList initSchema;
    {
        RawFile made(ProgramFolder::StorePath(fresh.Path()));
        initSchema = made.Schema();
        EXPECT_EQ(made.Version(), StoreSchema::CurrentVersion);
    }
    // The totals views read kept sums since schema 7; the upgrade fills them from the rows.
    const auto totals = [](const RawFile& file) {
        QStringList rows;
        for (const char* view : {"QRYMTotal", "QRADTotal", "QADateMaster", "QAADTotal"})
            rows << file.Rows(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(view));
        return rows;
    };
    for (const char* kept : KeptStores) {
        SCOPED_TRACE(kept);
        TempProgramFolder home(false);
        const QString path = CopyKeptStore(home, kept);
        QStringList totalsBefore;
        {
            RawFile before(path);
            totalsBefore = totals(before);
            // Two empty lists would be equal, and the comparison after the upgrade would then
            // prove nothing.
            ASSERT_FALSE(totalsBefore.isEmpty());
            // A version of 0 counts as 1 here, the version from which the repeated upgrade below
            // starts.
            ASSERT_LT(std::max(before.Version(), 1), StoreSchema::CurrentVersion);
        }
        // The returned store is dropped at the end of this statement, before the raw handle below
        // opens the same file.
        ASSERT_TRUE(home.OpenStore());

        RawFile after(path);
        EXPECT_EQ(after.Version(), StoreSchema::CurrentVersion);
        EXPECT_EQ(after.Schema(), initSchema);
        EXPECT_EQ(totals(after), totalsBefore);

        // Every step again over its own result changes nothing.
        StoreSchema::Upgrade(after.Db(), 1);
        EXPECT_EQ(after.Schema(), initSchema);
        EXPECT_EQ(after.Version(), StoreSchema::CurrentVersion);
    }
}

TEST(StoreSchema, RefusesFilesItCannotUseAndLeavesThemAsTheyWere) {
    struct Case {
        const char* what;
        const char* sql; // run on a copy of the oldest kept store
        StoreDb::OpenError expected;
    };
    const Case cases[] = {
        {"newer than the program", "PRAGMA user_version = 99", StoreDb::OpenError::TooNew},
        {"version 0 without the designed tables", "DROP TABLE TRewardMaster", StoreDb::OpenError::NotAStore},
        // The step cannot drop a table where the view should be, so the whole upgrade rolls back.
        {"an upgrade that fails", "DROP VIEW QRADTotal; CREATE TABLE QRADTotal (x)",
         StoreDb::OpenError::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempProgramFolder home(false);
        const QString path = CopyKeptStore(home, KeptStores[0]);
        QStringList schema;
        int version = 0;
        {
            RawFile file(path);
            QSqlQuery query(file.Db());
            // The SQLite driver runs one statement per exec, so the text is cut at each semicolon.
            // A semicolon at its end would add an empty statement.
            for (const QString& statement : QString::fromLatin1(c.sql).split(u';'))
                ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
            // Taken after the tampering, so the last two checks compare with the altered file and
            // not with the kept store.
            schema = file.Schema();
            version = file.Version();
        }
        const StoreDb::OpenResult opened = StoreDb::Open(path, home.AppSettings().DatabasePassword);
        EXPECT_FALSE(opened.Store);
        EXPECT_EQ(opened.Error, c.expected) << opened.Detail.toStdString();
        RawFile file(path);
        EXPECT_EQ(file.Schema(), schema);
        EXPECT_EQ(file.Version(), version);
    }
    EXPECT_TRUE(StoreDb::DescribeOpenError(StoreDb::OpenError::TooNew).contains(QStringLiteral("新しい版")));
}
