#include "app/Shutdown.h"
#include "app/LaunchCounter.h"
#include "platform/ProgramFolder.h"
#include "support/FileBytes.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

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
    StoreTransaction transaction(store);
    for (int i = 0; i < 500; ++i)
        StoreRows::Add(store, StoreRows::Advertiser{QStringLiteral("x%1").arg(i), QString(400, u'x')});
    store.Run(QStringLiteral("DELETE FROM TADMaster"));
    transaction.Commit();
}

} // namespace

TEST(Shutdown, CountsEachExit) {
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

TEST(Shutdown, TheEleventhExitCompactsAStoreWithSpaceToGiveBackAndRestartsTheCounter) {
    for (const bool freedSpace : {true, false}) {
        SCOPED_TRACE(freedSpace ? "with free pages" : "without free pages");
        TempProgramFolder home;
        {
            auto store = home.OpenStore();
            if (freedSpace)
                AddAndDropRows(*store);
            StoreRows::Add(*store, StoreRows::Advertiser{QStringLiteral("a1"), QStringLiteral("広告主")});
        }
        const QByteArray before = StoreFile(home);
        WriteCounter(home, "\"11\"\r\n");
        const Shutdown::Result result = Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
        EXPECT_EQ(result.Compacted, freedSpace);
        EXPECT_EQ(CounterFile(home), QByteArray("\"1\"\r\n"));
        EXPECT_FALSE(QFile::exists(ProgramFolder::CompactionPath(home.Path())));
        if (freedSpace)
            EXPECT_LT(StoreFile(home).size(), before.size() / 2);
        else
            EXPECT_EQ(StoreFile(home), before);
        auto store = home.OpenStore();
        ASSERT_TRUE(store);
        QSqlQuery query = store->Run(QStringLiteral("SELECT ADName FROM TADMaster"));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QString::fromUtf8("広告主"));
        EXPECT_FALSE(query.next());
    }
}

TEST(Shutdown, ALeftoverCopyStopsTheCompactionAndStays) {
    TempProgramFolder home;
    AddAndDropRows(*home.OpenStore());
    WriteCounter(home, "\"11\"\r\n");
    QFile leftover(ProgramFolder::CompactionPath(home.Path()));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("partial");
    leftover.close();
    QFile store(ProgramFolder::StorePath(home.Path()));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();

    const Shutdown::Result result = Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
    EXPECT_FALSE(result.Compacted);
    EXPECT_EQ(CounterFile(home), QByteArray("\"1\"\r\n"));
    ASSERT_TRUE(leftover.open(QIODevice::ReadOnly));
    EXPECT_EQ(leftover.readAll(), QByteArray("partial"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), before);
}

TEST(Shutdown, ACounterThatCannotBeWrittenIsReported) {
    TempProgramFolder home;
    QDir().mkdir(ProgramFolder::CounterPath(home.Path())); // a folder where the file should be
    const Shutdown::Result result = Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
    EXPECT_TRUE(result.CounterError);
}
