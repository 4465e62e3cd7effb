#include "app/Shutdown.h"
#include "app/LaunchCounter.h"
#include "platform/ProgramFolder.h"
#include "support/TempProgramFolder.h"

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
    QFile file(ProgramFolder::CounterPath(home.Path()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

TEST(Shutdown, TheEleventhExitCompactsTheStoreAndRestartsTheCounter) {
    TempProgramFolder home;
    {
        auto store = home.OpenStore();
        store->Run(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES ('a1', ?)"),
                   {QString::fromUtf8("広告主")});
    }
    WriteCounter(home, "\"11\"\r\n");
    const Shutdown::Result result = Shutdown::Run(home.Path(), home.AppSettings().DatabasePassword);
    EXPECT_TRUE(result.Compacted);
    EXPECT_EQ(CounterFile(home), QByteArray("\"1\"\r\n"));
    EXPECT_FALSE(QFile::exists(ProgramFolder::CompactionPath(home.Path())));
    auto store = home.OpenStore();
    ASSERT_TRUE(store);
    QSqlQuery query = store->Run(QStringLiteral("SELECT ADName FROM TADMaster"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QString::fromUtf8("広告主"));
}

TEST(Shutdown, ALeftoverCopyStopsTheCompactionAndStays) {
    TempProgramFolder home;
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
