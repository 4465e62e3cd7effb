/*
 * Checks how the launch count is parsed from text, written as a quoted number and read back, and
 * what happens when something other than a plain file stands in its path. Reading turns trouble
 * into 0, while writing gives back an error text.
 */
#include "app/LaunchCounter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(LaunchCounter, ReadsTheFirstItemAsDesigned) {
    // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 4.5 gives 4. A comma ends a
    // bare item, so 3,4 gives 3, but inside quotes it belongs to the item and "5,6" is no number.
    // Too large a value stops at the int maximum.
    const std::vector<std::pair<QByteArray, int>> cases{
        {"\"7\"\r\n", 7},     {"", 0},
        {"abc", 0},           {"\"\"\r\n", 0},
        {"  12\r\n", 12},     {"3,4\r\n", 3},
        {"\"5,6\"", 0},       {"\"10\"\r\n", 10},
        {"2.5", 2},           {"3.5", 4},
        {"\"4.5\"", 4},       {"-2", -2},
        {"1e3", 1000},        {"99999999999", 2147483647},
        {"   \"8\" junk", 8}, {"9\nlater", 9},
        {"\"x\"", 0},
    };
    for (const auto& [content, expected] : cases)
        EXPECT_EQ(LaunchCounter::Parse(content), expected) << content.toStdString();
}

TEST(LaunchCounter, WritesTheQuotedNumberWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cnt.txt"));
    EXPECT_EQ(LaunchCounter::Read(path), 0);
    ASSERT_EQ(LaunchCounter::Write(path, 7), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\"7\"\r\n"));
    EXPECT_EQ(LaunchCounter::Read(path), 7);
}

TEST(LaunchCounter, AFolderOrANamedPipeInItsPlaceCountsAsZeroAndNeverBlocks) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Nobody holds the pipe's write end, so a plain blocking open for reading would hang here.
    EXPECT_EQ(LaunchCounter::Read(fifo), 0);
    EXPECT_EQ(LaunchCounter::Read(folder), 0);
    // The count is then written in the pipe's place; a folder cannot be replaced and says so.
    EXPECT_EQ(LaunchCounter::Write(fifo, 1), std::nullopt);
    EXPECT_EQ(LaunchCounter::Read(fifo), 1);
    const auto error = LaunchCounter::Write(folder, 1);
    ASSERT_NE(error, std::nullopt);
    EXPECT_TRUE(error->contains(QStringLiteral("保存できませんでした"))) << error->toStdString();
}
