/*
 * Records a known set of edits to a real store and checks how many inserts, updates and deletes
 * are counted per table in the resulting changeset. The same bytes are then inverted and counted
 * again, so one recording serves both directions.
 */
#include "store/Changeset.h"
#include "store/ChangeRecorder.h"
#include "store/StoreDb.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <gtest/gtest.h>

namespace {

// Inserts, updates and deletes in three tables, with short and long texts and numbers.
QByteArray RecordedChanges(StoreDb& store) {
    using namespace StoreRows;
    // Added before the recorder exists, so these rows stay out of the changeset and only give the
    // later updates and deletes something to act on.
    Add(store, {Advertiser{"s1", "広告主"}, Advertiser{"s2", "x"}, Period{"200501", "2005年01月"},
                Reward{.RewardID = 1, .YMID = "200501", .ProID = "p1", .Amount = 10},
                Reward{.RewardID = 2, .YMID = "200501", .ProID = "p2", .Amount = 20}});
    ChangeRecorder recorder(
        store, {QStringLiteral("TADMaster"), QStringLiteral("TRewardMaster"), QStringLiteral("TYMMaster")});
    // 300 characters of three UTF-8 bytes each make 900 bytes, a length that no longer fits in one
    // byte of the changeset.
    store.Run(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('s3', ?)"),
              {QString(300, QChar(u'長'))});
    store.Run(QStringLiteral("DELETE FROM TADMaster WHERE ADID = 's2'"));
    store.Run(QStringLiteral("UPDATE TRewardMaster SET Reward = 11 WHERE RewardID = 1"));
    store.Run(QStringLiteral("UPDATE TRewardMaster SET Reward = 21 WHERE RewardID = 2"));
    store.Run(QStringLiteral("INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES "
                             "(3, '200501', 'p3', 30)"));
    store.Run(QStringLiteral("UPDATE TYMMaster SET YMName = '2005年1月' WHERE YMID = '200501'"));
    return recorder.Changeset();
}

} // namespace

TEST(Changeset, CountsEachTablesInsertsUpdatesAndDeletesAndOfTheInverseTheOpposite) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    const QByteArray changes = RecordedChanges(*store);
    for (const bool inverted : {false, true}) {
        const QMap<QString, Changeset::TableCounts> counts =
            Changeset::Count(inverted ? Changeset::Invert(changes) : changes);
        ASSERT_EQ(counts.size(), 3);
        const Changeset::TableCounts ads = counts.value(QStringLiteral("TADMaster"));
        // One insert and one delete swap places when inverted, so both stay 1; the lone insert
        // into TRewardMaster is what shows the swap.
        EXPECT_EQ(ads.Inserted, 1);
        EXPECT_EQ(ads.Deleted, 1);
        const Changeset::TableCounts rewards = counts.value(QStringLiteral("TRewardMaster"));
        EXPECT_EQ(rewards.Inserted, inverted ? 0 : 1);
        EXPECT_EQ(rewards.Deleted, inverted ? 1 : 0);
        // An inverted update is still an update, with old and new values exchanged.
        EXPECT_EQ(rewards.Updated, 2);
        EXPECT_EQ(counts.value(QStringLiteral("TYMMaster")).Updated, 1);
    }
    EXPECT_TRUE(Changeset::Count(QByteArray()).isEmpty());
}
