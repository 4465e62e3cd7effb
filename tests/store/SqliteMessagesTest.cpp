/*
 * Checks the Japanese texts shown for SQLite failures, first from bare result codes and then from
 * errors that a real store raises. The later tests provoke a lock held by a second connection and
 * numbers that are too large, and read the text from the StoreError thrown.
 */
#include "store/SqliteMessages.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

TEST(SqliteMessages, EveryCodeAUserMeetsHasItsJapaneseCause) {
    const struct {
        int Code;
        const char* Cause;
    } cases[] = {
        {SQLITE_BUSY, "ほかのプログラムが使用中"},
        {SQLITE_LOCKED, "ほかのプログラムが使用中"},
        {SQLITE_BUSY_SNAPSHOT, "ほかのプログラムが使用中"}, // extended codes count as their primary code
        {SQLITE_FULL, "ディスクの空きが足りない"},
        {SQLITE_READONLY, "読み取り専用"},
        {SQLITE_READONLY_DBMOVED, "読み取り専用"},
        {SQLITE_CORRUPT, "壊れている"},
        {SQLITE_NOTADB, "データ保管用ファイルではありません"},
        {SQLITE_CANTOPEN, "開けません"},
        {SQLITE_IOERR_WRITE, "読み書きに失敗"},
        {SQLITE_CONSTRAINT_NOTNULL, "規則に合わない"},
        {-1, "エラーが発生しました"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SqliteMessages::Describe(c.Code).contains(QString::fromUtf8(c.Cause))) << c.Code;
    // SQLite's own words follow in brackets on a second line, with their line break and the space
    // after it reduced to one space.
    EXPECT_EQ(
        SqliteMessages::Text(SQLITE_FULL, QStringLiteral("database or disk is full\n Unable to commit")),
        SqliteMessages::Describe(SQLITE_FULL) +
            QStringLiteral("\r\n(database or disk is full Unable to commit)"));
}

TEST(SqliteMessages, AStoreHeldByAnotherProgramIsSaidSo) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    // A connection name of its own keeps this one from replacing another connection in Qt's list.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(store->Path());
    ASSERT_TRUE(other.open());
    {
        // The query lives in an inner block so that it is gone before its connection is closed and
        // removed.
        QSqlQuery hold(other);
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
        // block nobody.
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        try {
            StoreRows::Add(*store, StoreRows::Period{QStringLiteral("200501"), QStringLiteral("2005年01月")});
            ADD_FAILURE() << "the write went through";
        } catch (const StoreError& error) {
            // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY.
            EXPECT_EQ(error.ResultCode() & 0xFF, SQLITE_BUSY);
            EXPECT_TRUE(error.Message().startsWith(
                QStringLiteral("データ保管用ファイルをほかのプログラムが使用中です。")))
                << error.Message().toStdString();
            EXPECT_TRUE(error.Message().endsWith(u')'));
        }
        hold.exec(QStringLiteral("ROLLBACK"));
    }
    other.close();
    // Qt wants no QSqlDatabase copy left when a connection is removed, so the handle is emptied
    // first.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

// Figures past the store's range are said to be too large, not blamed on the store's format.
TEST(SqliteMessages, AFigureOrTotalTooLargeIsSaidSo) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    const auto refusal = [&store](const QString& sql) {
        try {
            store->Run(sql);
        } catch (const StoreError& error) {
            return error.Message();
        }
        // A statement that succeeds gives an empty text, which fails the check below.
        return QString();
    };
    // 2147483648 is one above the largest 32-bit signed integer, and the two numbers summed make
    // 18 × 10^18, beyond the 64-bit limit of about 9.22 × 10^18.
    for (const QString& sql :
         {QStringLiteral(
              "INSERT INTO TActionMaster VALUES (1, 'p1', '2005/01/17', 2147483648, 0, 0, 0, 0, 0, 0)"),
          QStringLiteral(
              "SELECT SUM(x) FROM (SELECT 9000000000000000000 AS x UNION ALL SELECT 9000000000000000000)")}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_TRUE(refusal(sql).startsWith(QStringLiteral("金額または合計が大きすぎるため")))
            << refusal(sql).toStdString();
    }
}
