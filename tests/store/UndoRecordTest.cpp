/*
 * Records changes to three tables, then undoes them from the record and compares the rows.
 * UndoRecorder watches the store while it lives and gives a byte record; UndoRecordLayout reads
 * that record, and UndoRecordApply::Run takes the changes back inside a StoreTransaction that the
 * caller must commit. The fixture supplies the starting rows, a mixed set of changes and a loop
 * that provokes conflicts. The tests cover a full undo, rows changed since the record was made,
 * and long runs of inserted rows.
 */
#include "store/SqliteHandle.h"
#include "store/StoreDb.h"
#include "store/UndoRecordApply.h"
#include "store/UndoRecordLayout.h"
#include "store/UndoRecorder.h"
#include "support/TempProgramFolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// The order matters: Rows prints the tables in this order, and the expected text of the ranges
// test is written to match it.
const QStringList Recorded{QStringLiteral("TADMaster"), QStringLiteral("TRewardMaster"),
                           QStringLiteral("TYMMaster")};

// Makes one text of the recorded tables, a line per row with a bar after each value, such as
// "s2|x|". Sorting by the first column, the key, makes the text independent of the order of
// insertion, so an undo that puts a row back elsewhere in the table still compares equal. A null
// and an empty text look the same here.
QString Rows(StoreDb& store) {
    QString text;
    for (const QString& table : Recorded) {
        QSqlQuery rows = store.Run(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        while (rows.next()) {
            for (int column = 0; column < rows.record().count(); ++column)
                text += rows.value(column).toString() + u'|';
            text += u'\n';
        }
    }
    return text;
}

class UndoRecordTest : public ::testing::Test {
protected:
    // These rows are added while no recorder exists, so they are the state an undo must return to
    // and are never part of a record.
    void SetUp() override {
        Store->Run(
            QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('s1', '広告主'), ('s2', 'x')"));
        Store->Run(QStringLiteral("INSERT INTO TYMMaster (YMID, YMName) VALUES ('200501', '2005年01月')"));
        Store->Run(QStringLiteral("INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES "
                                  "(1, '200501', 'p1', 10), (2, '200501', 'p2', 20)"));
    }
    // Inserts, updates (one of them twice, one of its key, one to the same values) and deletes.
    QByteArray RecordChanges() {
        // Must exist before the first change below, and must still exist when Changes and Record
        // are called at the end.
        UndoRecorder recorder(*Store, Recorded);
        // The 300 characters take 900 bytes in UTF-8, more than a length of one byte could
        // express.
        Store->Run(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('s3', ?)"),
                   {QString(300, QChar(u'長'))});
        Store->Run(QStringLiteral("DELETE FROM TADMaster WHERE ADID = 's2'"));
        Store->Run(QStringLiteral("UPDATE TRewardMaster SET Reward = 11 WHERE RewardID = 1"));
        Store->Run(QStringLiteral("UPDATE TRewardMaster SET Reward = -12 WHERE RewardID = 1"));
        // A change of key shows up as the deletion of row 2 and the insertion of row 7, which the
        // counts below rely on.
        Store->Run(QStringLiteral("UPDATE TRewardMaster SET RewardID = 7 WHERE RewardID = 2"));
        Store->Run(QStringLiteral("UPDATE TYMMaster SET YMName = YMName"));
        Store->Run(QStringLiteral("INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES "
                                  "(3, '200501', 'p3', 30)"));
        Store->Run(QStringLiteral("UPDATE TRewardMaster SET Reward = 31 WHERE RewardID = 3"));
        // Not recorded: another table.
        Store->Run(QStringLiteral("INSERT INTO TCategoryMaster (CateID, CateName) VALUES (1, 'c')"));
        const QMap<QString, UndoRecorder::Counts> counts = recorder.Changes();
        EXPECT_EQ(counts.value(QStringLiteral("TADMaster")).Inserted, 1);
        EXPECT_EQ(counts.value(QStringLiteral("TADMaster")).Deleted, 1);
        // Two updates of row 1 and one of row 3. The two insertions are rows 7 and 3, and the one
        // deletion is row 2.
        EXPECT_EQ(counts.value(QStringLiteral("TRewardMaster")).Updated, 3);
        EXPECT_EQ(counts.value(QStringLiteral("TRewardMaster")).Inserted, 2);
        EXPECT_EQ(counts.value(QStringLiteral("TRewardMaster")).Deleted, 1);
        // The update of TYMMaster set each name to itself, so the table must not appear at all.
        EXPECT_FALSE(counts.contains(QStringLiteral("TYMMaster")));
        return recorder.Record();
    }

    // A change made since, the conflict that the undo then meets (nothing applied), and the revert.
    struct ConflictCase {
        QString Change;
        QString Revert; // a ? is the long text of RecordChanges
        Changeset::Conflict::Kind Expected;
        QString Table;
        // Held as text, also for the integer RewardID, and compared as a key of a single column.
        QString Key;
    };
    // The cases share one record, so each Revert must restore exactly the rows that the record
    // left behind. Otherwise the next case would meet the conflict of the one before it.
    void ExpectConflicts(const UndoRecordLayout& layout, const QList<ConflictCase>& cases) {
        for (const ConflictCase& change : cases) {
            SCOPED_TRACE(change.Change.toStdString());
            Store->Run(change.Change);
            const QString changed = Rows(*Store);
            Changeset::Conflict conflict;
            {
                // No Commit follows, so anything Run wrote before it met the conflict must be gone
                // when this scope ends. The comparison with the changed rows below checks that.
                StoreTransaction undo(*Store);
                conflict = UndoRecordApply::Run(*Store, layout);
            }
            EXPECT_EQ(conflict.What, change.Expected);
            EXPECT_EQ(conflict.Table, change.Table);
            EXPECT_EQ(conflict.Key, QVariantList{change.Key});
            EXPECT_EQ(Rows(*Store), changed);
            if (change.Revert.contains(u'?'))
                Store->Run(change.Revert, {QString(300, QChar(u'長'))});
            else
                Store->Run(change.Revert);
        }
    }

    TempProgramFolder Home;
    // Declared after Home, because its initializer opens the store there, and members are
    // destroyed in reverse order, so the store goes before its folder.
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
};

TEST_F(UndoRecordTest, TakesEveryKindOfChangeBackToTheRowsBefore) {
    const QString before = Rows(*Store);
    const QByteArray record = RecordChanges();
    const UndoRecordLayout layout(record);
    ASSERT_TRUE(layout.Damage().isEmpty()) << layout.Damage().toStdString();
    EXPECT_FALSE(UndoRecordApply::Mismatch(*Store, layout, Recorded));
    QStringList deleted;
    {
        StoreTransaction transaction(*Store);
        const Changeset::Conflict conflict =
            UndoRecordApply::Run(*Store, layout, QStringLiteral("TRewardMaster"),
                                 [&](const UndoRecordLayout::Table& table, const QVariantList& values) {
                                     // Undoing the change of key from 2 to 7 removes row 7, so it
                                     // is reported like row 3, which was inserted later and
                                     // therefore comes first. The row s3 is removed too but
                                     // belongs to a table that was not asked for.
                                     deleted.append(table.Name + u'=' + values.value(0).toString());
                                 });
        ASSERT_EQ(conflict.What, Changeset::Conflict::Kind::None);
        // Without the commit the undo would end with the transaction, and the rows would not match
        // the text taken before the changes.
        transaction.Commit();
    }
    EXPECT_EQ(Rows(*Store), before);
    // Of the table asked for only: the rows inserted, newest first.
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("TRewardMaster=3"), QStringLiteral("TRewardMaster=7")}));
}

TEST_F(UndoRecordTest, NamesTheFirstRowThatChangedSinceAndAppliesNothing) {
    const QByteArray record = RecordChanges();
    const UndoRecordLayout layout(record);
    // Each case disturbs a different kind of recorded change: s3 was inserted and now has another
    // name, row 1 was updated and is now gone, and s2 was deleted but its key is taken again.
    const QList<ConflictCase> cases{
        {QStringLiteral("UPDATE TADMaster SET ADName = 'y' WHERE ADID = 's3'"),
         QStringLiteral("UPDATE TADMaster SET ADName = ? WHERE ADID = 's3'"),
         Changeset::Conflict::Kind::Changed, QStringLiteral("TADMaster"), QStringLiteral("s3")},
        {QStringLiteral("DELETE FROM TRewardMaster WHERE RewardID = 1"),
         QStringLiteral("INSERT INTO TRewardMaster VALUES (1, '200501', 'p1', -12)"),
         Changeset::Conflict::Kind::Missing, QStringLiteral("TRewardMaster"), QStringLiteral("1")},
        {QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('s2', 'again')"),
         QStringLiteral("DELETE FROM TADMaster WHERE ADID = 's2'"), Changeset::Conflict::Kind::Exists,
         QStringLiteral("TADMaster"), QStringLiteral("s2")},
    };
    ExpectConflicts(layout, cases);
    // With all the changes reverted, the same record applies without a conflict, so the refused
    // attempts left nothing behind that could stop a later undo.
    StoreTransaction undo(*Store);
    EXPECT_EQ(UndoRecordApply::Run(*Store, layout).What, Changeset::Conflict::Kind::None);
}

// Many insertions of a table (an import of many programs) go back by ranges of keys when no
// trigger runs meanwhile: rows of others between their keys stay, and a row changed or gone since
// is the conflict, with nothing applied.
TEST_F(UndoRecordTest, ManyInsertionsGoBackByRangesAroundTheRowsOfOthers) {
    sqlite3* db = SqliteHandle(*Store);
    // The setting belongs to this connection. The fixture opens a store for each test, so the
    // other tests keep their triggers.
    ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr), SQLITE_OK);
    QByteArray record;
    {
        UndoRecorder recorder(*Store, Recorded);
        for (int i = 0; i < 200; ++i) {
            // Padding to three digits makes the order of the text keys that of the numbers: k000
            // to k199, with k009 before k010.
            Store->Run(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES (?, 'n')"),
                       {QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0'))});
            // The keys are the even numbers from 100 to 498, which leaves the odd ones free for
            // the rows of others.
            Store->Run(QStringLiteral("INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES "
                                      "(?, '200501', ?, 5)"),
                       {100 + 2 * i, QStringLiteral("q%1").arg(i)});
        }
        // The recorder ends with this scope, so the rows added afterwards are not in the record.
        record = recorder.Record();
    }
    const UndoRecordLayout layout(record);
    ASSERT_TRUE(layout.Damage().isEmpty());
    // Not recorded: rows of others inside both ranges of keys.
    Store->Run(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('k050x', 'other'), ('k1', 'o')"));
    // Row 101 lies between the recorded keys 100 and 102, and row 297 between 296 and 298, so
    // deleting everything from 100 to 498 would lose both.
    Store->Run(QStringLiteral("INSERT INTO TRewardMaster VALUES (101, '200501', 'other', 1), "
                              "(297, '200501', 'other2', 1)"));
    // The four rows of others and the starting rows remain, s2 included, since RecordChanges is
    // not used here. As text, k050x sorts between k050 and k051, and k1 between k099 and k100.
    const QString expected =
        QStringLiteral("k050x|other|\nk1|o|\ns1|広告主|\ns2|x|\n1|200501|p1|10|\n2|200501|p2|20|"
                       "\n101|200501|other|1|\n297|200501|other2|1|\n200501|2005年01月|\n");
    // One disturbed key lies inside its range and the other is the last of its range, 100 + 2 *
    // 199 = 498. The conflict must name that very row although the rows go back by ranges.
    const QList<ConflictCase> cases{
        {QStringLiteral("UPDATE TADMaster SET ADName = 'y' WHERE ADID = 'k120'"),
         QStringLiteral("UPDATE TADMaster SET ADName = 'n' WHERE ADID = 'k120'"),
         Changeset::Conflict::Kind::Changed, QStringLiteral("TADMaster"), QStringLiteral("k120")},
        {QStringLiteral("DELETE FROM TRewardMaster WHERE RewardID = 498"),
         QStringLiteral("INSERT INTO TRewardMaster VALUES (498, '200501', 'q199', 5)"),
         Changeset::Conflict::Kind::Missing, QStringLiteral("TRewardMaster"), QStringLiteral("498")},
    };
    ExpectConflicts(layout, cases);
    {
        StoreTransaction undo(*Store);
        ASSERT_EQ(UndoRecordApply::Run(*Store, layout).What, Changeset::Conflict::Kind::None);
        undo.Commit();
    }
    EXPECT_EQ(Rows(*Store), expected);
}

} // namespace
