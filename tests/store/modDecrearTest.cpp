/*
 * Checks how new ids are chosen for a table and how a category is found by its name. GetNewID
 * answers for the table as it stands, while NewIdAllocator hands out a series of ids and can
 * remember its place for a later allocator. Walk is a plain model of the rule, and the allocator
 * is compared with it after each added row. The last test changes the table by other statements
 * after Remember and expects the next allocator to notice.
 */
#include "store/modDecrear.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Replaces the whole table, so a case does not see the ids of the case before it.
void FillCategories(StoreDb& store, const std::vector<int>& ids) {
    store.Run(QStringLiteral("DELETE FROM TCategoryMaster"));
    for (int id : ids)
        StoreRows::Add(store, StoreRows::Category{id, QStringLiteral("c%1").arg(id)});
}

// The walk exactly as designed, to compare against.
int Walk(const std::vector<int>& sorted) {
    // Needs ids that are positive, distinct and in ascending order. The result is the number just
    // below the first id that breaks the run from 1, not the lowest free one: 1, 2, 5 gives 4, and
    // once 4 is added the next result is 3. Without a gap it is one past the end, which is 1 for
    // an empty list.
    int running = 0;
    for (int id : sorted) {
        if (id != running + 1)
            return id - 1;
        running = id;
    }
    return running + 1;
}

} // namespace

TEST(modDecrear, GetNewIdFollowsTheWalk) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    const std::vector<std::pair<std::vector<int>, int>> cases{
        {{}, 1},  {{1, 2, 3}, 4},   {{1, 2, 5}, 4}, {{3, 4}, 2}, {{1, 2, 3, 4, 5, 6, 7}, 8},
        {{2}, 1}, {{1, 10, 11}, 9},
    };
    for (const auto& [ids, expected] : cases) {
        FillCategories(*store, ids);
        EXPECT_EQ(modDecrear::GetNewID(*store, QStringLiteral("TCategoryMaster"), QStringLiteral("CateID")),
                  expected);
    }
}

TEST(modDecrear, AllocatorAgreesWithTheWalkOverManyAdditions) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    // The starts cover gaps that close within the 40 additions and one that does not. From 1, 2,
    // 7, 8, 20 the ids are 6 down to 3, then 19 down to 9, then 21 onwards; from 100 they only get
    // from 99 down to 60.
    for (const std::vector<int>& start :
         std::vector<std::vector<int>>{{}, {1, 2, 3}, {5, 6, 9}, {1, 2, 7, 8, 20}, {100}}) {
        FillCategories(*store, start);
        std::vector<int> ids = start;
        NewIdAllocator allocator(*store, QStringLiteral("TCategoryMaster"), QStringLiteral("CateID"));
        for (int i = 0; i < 40; ++i) {
            // An id that fills a gap was appended behind larger ones, and Walk needs ascending
            // order.
            std::sort(ids.begin(), ids.end());
            const int expected = Walk(ids);
            const int got = allocator.Next();
            // Stops at the first difference, since later comparisons would start from a wrong id.
            ASSERT_EQ(got, expected) << "after " << i << " additions";
            StoreRows::Add(*store, StoreRows::Category{got, QStringLiteral("n%1").arg(got)});
            ids.push_back(got);
        }
    }
}

TEST(modDecrear, AllocatorOnALargeTableWithAndWithoutGaps) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    // One statement makes the rows (not a builder a row): a prepared insert per row takes most of
    // the test's time.
    store->Run(
        QStringLiteral("INSERT INTO TActionMaster (ActID, ProID, ActDate, Uriage, YesUri, MikakuteiUri, "
                       "YesUriCnt, YesReadCnt, YesClickCnt, YesInpCnt) "
                       "WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < 200000) "
                       "SELECT id, 'p', CAST(id AS TEXT), 0, 0, 0, 0, 0, 0, 0 FROM n"));
    const QString table = QStringLiteral("TActionMaster");
    const QString column = QStringLiteral("ActID");
    EXPECT_EQ(modDecrear::GetNewID(*store, table, column), 200001);

    // This leaves 999 followed by 1003, so the gap is filled from 1002 downwards.
    store->Run(QStringLiteral("DELETE FROM TActionMaster WHERE ActID IN (1000, 1001, 1002)"));
    NewIdAllocator allocator(*store, table, column);
    // Asking does not reserve the id: the allocator still gives 1002 afterwards.
    EXPECT_EQ(modDecrear::GetNewID(*store, table, column), 1002);
    EXPECT_EQ(allocator.Next(), 1002);
    // No row is added between these calls, so the allocator itself has to keep track of what it
    // gave. After 1000 the gap is used up, and it goes on past the largest id.
    EXPECT_EQ(allocator.Next(), 1001);
    EXPECT_EQ(allocator.Next(), 1000);
    EXPECT_EQ(allocator.Next(), 200001);
}

TEST(modDecrear, GetCateIdFindsTheTrimmedName) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    StoreRows::Add(*store, StoreRows::Category{7, QStringLiteral("旅行")});
    EXPECT_EQ(modDecrear::GetCateID(*store, QString::fromUtf8("旅行")), 7);
    // Ordinary spaces at both ends are ignored in the name asked for, and -1 means that no
    // category has the name.
    EXPECT_EQ(modDecrear::GetCateID(*store, QString::fromUtf8("  旅行 ")), 7);
    EXPECT_EQ(modDecrear::GetCateID(*store, QString::fromUtf8("金融")), -1);
    // The import keeps a full-width space at an end, so that is another category.
    EXPECT_EQ(modDecrear::GetCateID(*store, QString::fromUtf8("旅行　")), -1);
    StoreRows::Add(*store, StoreRows::Category{8, QStringLiteral("旅行　")});
    // Only the outer ordinary spaces go. The full-width one stays, so this finds category 8 and
    // not 7.
    EXPECT_EQ(modDecrear::GetCateID(*store, QString::fromUtf8(" 旅行　 ")), 8);
}

TEST(modDecrear, ARememberedRunIsForgottenWhenTheTableChangesBehindIt) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    const QString table = QStringLiteral("TCategoryMaster");
    const QString column = QStringLiteral("CateID");
    // Each call uses an allocator of its own, so only what Remember keeps can carry over to the
    // next. The row is added first, so that the table already holds the id when the run is
    // remembered.
    const auto remember = [&] {
        NewIdAllocator allocator(*store, table, column);
        const int id = allocator.Next();
        StoreRows::Add(*store, StoreRows::Category{id, QStringLiteral("r%1").arg(id)});
        allocator.Remember();
        return id;
    };
    FillCategories(*store, {1, 2, 3, 4, 5});
    EXPECT_EQ(remember(), 6);
    EXPECT_EQ(remember(), 7);

    // Each change meets the ids 1 to 6. Without 3 the walk stops at 4 and gives 3, and with 20
    // added it stops there and gives 19. An allocator that trusted the remembered run would give 7
    // each time.
    const std::vector<std::pair<QString, int>> changes{
        {QStringLiteral("DELETE FROM TCategoryMaster WHERE CateID = 3"), 3},
        {QStringLiteral("UPDATE TCategoryMaster SET CateID = 30 WHERE CateID = 3"), 3},
        {QStringLiteral("INSERT INTO TCategoryMaster (CateID, CateName) VALUES (20, 'far')"), 19},
    };
    for (const auto& [change, expected] : changes) {
        FillCategories(*store, {1, 2, 3, 4, 5});
        remember();
        store->Run(change);
        NewIdAllocator allocator(*store, table, column);
        EXPECT_EQ(allocator.Next(), expected) << change.toStdString();
    }
}
