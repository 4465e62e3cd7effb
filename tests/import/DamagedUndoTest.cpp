#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "import/ImportLog.h"
#include "import/ImportUndo.h"
#include "import/RecordedImport.h"
#include "platform/ProgramFolder.h"
#include "platform/Sha256.h"
#include "store/ChangeRecorder.h"
#include "store/Changeset.h"
#include "store/ChangesetLayout.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/UndoRecordBytes.h"
#include "store/UndoRecordLayout.h"
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QRandomGenerator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace A8ReportFormat;
using ReportSamples::Record;

namespace {

const QList<QStringList> ReportOfThe17th{Record({{RewardThisMonth, QStringLiteral("1000")}})};
// Has a higher reward than the report of the 17th and a second ad whose texts are new to the
// store. The damage cases find a text value in the undo bytes by the program name プログラム二, so the
// two must be changed together.
const QList<QStringList> ReportOfThe18th{
    Record({{RewardThisMonth, QStringLiteral("1500")}, {SalesYesterday, QStringLiteral("5")}}),
    Record({{AdId, QStringLiteral("s2")},
            {AdName, QStringLiteral("広告主二")},
            {Category, QStringLiteral("カテゴリB")},
            {ProgramId, QStringLiteral("p2")},
            {ProgramName, QStringLiteral("プログラム二")},
            {RewardThisMonth, QStringLiteral("300")}}),
};

// Only the opening of the message: the in-process test expects a CRLF after it, the tool test a
// plain newline, and what follows is not compared.
const QString Refused = QStringLiteral("取り消しに使うデータが壊れているため、取り消せません。"
                                       "データは何も変更していません。");

// Runs work here (the store's connection belongs to this thread) while a watchdog thread keeps
// the time. A call that does not return is the fault this test looks for, and it cannot be
// stopped, so the watchdog ends the test binary there, naming the case.
template <class Work> auto WithinTimeLimit(const std::string& name, Work work) {
    // Setting the promise wakes the watchdog at once, so a quick call does not wait out the 60
    // seconds. The work has to catch its own exceptions: unwinding past a thread that is not
    // joined calls std::terminate.
    std::promise<void> finished;
    std::thread watchdog([name, done = finished.get_future()] {
        if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::fprintf(stderr, "%s: did not return within 60 s\n", name.c_str());
            std::fflush(stderr);
            // _Exit runs no destructors or exit handlers, which could touch what the stuck thread
            // is still using.
            std::_Exit(1);
        }
    });
    auto value = work();
    finished.set_value();
    watchdog.join();
    return value;
}

// The new bytes may differ in length from the old: the huge text length puts five bytes in place
// of one and shifts the rest.
QByteArray Replaced(QByteArray bytes, qsizetype at, qsizetype length, const QByteArray& with) {
    return bytes.replace(at, length, with);
}

// XOR turns over just the bits set in the mask: 'r' (0x72) with 0x20 becomes 'R' (0x52).
QByteArray Flipped(QByteArray bytes, qsizetype at, char mask) {
    bytes[at] = static_cast<char>(bytes.at(at) ^ mask);
    return bytes;
}

// The same seed gives the same bytes on every run, so a failing case can be repeated. The bound of
// 256 is exclusive, giving 0 to 255.
QByteArray RandomBytes(quint32 seed, int size) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

// As an older release logged an import: the inverse of the session's changeset.
void ImportAsAnOlderRelease(StoreDb& store, const QString& folder, const QString& date,
                            const QList<QStringList>& records) {
    ChangeRecorder recorder(store, ImportLog::ImportedTables());
    ReportImporter importer(store, folder);
    importer.SetBeforeCommit([&](int) {
        const QByteArray changes = recorder.Changeset();
        const QMap<QString, Changeset::TableCounts> counts = Changeset::Count(changes);
        ImportLog::Entry entry;
        entry.ReportDate = date;
        entry.FileName = QStringLiteral("report.csv");
        entry.FileHash = date;
        entry.RecordsRead = static_cast<int>(records.size());
        entry.ProgramsAdded = counts.value(QStringLiteral("TProgramMaster")).Inserted;
        entry.ActionsAdded = counts.value(QStringLiteral("TActionMaster")).Inserted;
        entry.RewardsWritten = counts.value(QStringLiteral("TRewardMaster")).Inserted +
                               counts.value(QStringLiteral("TRewardMaster")).Updated;
        entry.StartedAt = entry.EndedAt = QStringLiteral("2005/01/18 09:30:00");
        ImportLog(store).Add(entry, Changeset::Invert(changes), 31);
    });
    ASSERT_EQ(importer.Run(date, ReportSamples::Rows(records)).Kind, ReportImporter::Outcome::Completed);
}

// Two imports, the second kept as this release keeps it or, for OlderRelease, as a changeset.
class DamagedUndoTest : public ::testing::Test {
protected:
    void Import(bool olderRelease) {
        for (const auto& [date, records] : {std::pair{QStringLiteral("2005/01/17"), ReportOfThe17th},
                                            std::pair{QStringLiteral("2005/01/18"), ReportOfThe18th}}) {
            if (olderRelease && records == ReportOfThe18th) {
                ImportAsAnOlderRelease(*Store, Home.Path(), date, records);
                continue;
            }
            RecordedImport import(*Store, Home.Path(), 31,
                                  [] { return QDateTime(QDate(2005, 1, 18), QTime(9, 30)); });
            ASSERT_EQ(
                import.Run(date, {QStringLiteral("report.csv"), date}, ReportSamples::Rows(records)).Kind,
                ReportImporter::Outcome::Completed);
        }
        const QList<ImportLog::Entry> entries = ImportLog(*Store).All();
        ASSERT_EQ(entries.size(), 2);
        UndoA = *ImportLog(*Store).UndoData(entries.at(1).Id);
        UndoB = *ImportLog(*Store).UndoData(entries.at(0).Id);
        IdB = entries.at(0).Id;
    }
    struct Case {
        std::string Name;
        QByteArray Bytes;
        ImportUndo::Outcome Expected = ImportUndo::Outcome::Damaged;
    };
    // Each case is refused at once (or, where said, as a conflict) and changes nothing.
    void ExpectEachRefused(std::vector<Case> all) {
        for (const quint32 seed : {1u, 2u, 3u, 4u})
            all.push_back({"random bytes " + std::to_string(seed), RandomBytes(seed, 16 << seed)});
        for (const Case& damaged : all) {
            SCOPED_TRACE(damaged.Name);
            Restore();
            Keep(damaged.Bytes);
            const QString before = ReportSamples::Dump(*Store);
            WithinTimeLimit(damaged.Name + ", counted", [&] {
                try {
                    Changeset::Count(damaged.Bytes);
                } catch (const StoreError&) {
                }
                return UndoRecordLayout(damaged.Bytes).Entries().size();
            });
            const ImportUndo::Result result = WithinTimeLimit(damaged.Name + ", undone", [&] {
                ImportUndo undo(*Store, Home.Path());
                ImportUndo::Result refusal;
                const auto entry = undo.Next(refusal);
                return entry ? undo.Run(*entry) : refusal;
            });
            EXPECT_EQ(result.Kind, damaged.Expected) << result.Message.toStdString();
            if (damaged.Expected == ImportUndo::Outcome::Damaged) {
                EXPECT_TRUE(result.Message.startsWith(Refused + QStringLiteral("\r\n")))
                    << result.Message.toStdString();
            }
            EXPECT_EQ(ReportSamples::Dump(*Store), before);
        }
    }
    // With its hash, as if it had been kept so: the checks behind the hash see it.
    void Keep(const QByteArray& undoData) {
        Store->Run(QStringLiteral("UPDATE TImportLog SET UndoData = ?, UndoHash = ? WHERE ImportID = ?"),
                   {undoData, Sha256::Hex(undoData), IdB});
    }
    // Each case starts from the store as the two imports left it, whatever an earlier case did.
    void Restore() {
        const QString path = ProgramFolder::StorePath(Home.Path());
        if (Pristine.isEmpty()) {
            Pristine = path + QStringLiteral(".pristine");
            Store.reset();
            ASSERT_TRUE(QFile::copy(path, Pristine));
        } else {
            Store.reset();
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::copy(Pristine, path));
        }
        Store = Home.OpenStore();
    }

    TempProgramFolder Home;
    // Declared after Home, since it is opened in that folder and has to be closed before the
    // folder goes.
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    QByteArray UndoA;
    QByteArray UndoB;
    qint64 IdB = 0;
    QString Pristine;
};

TEST_F(DamagedUndoTest, RefusesEveryDamagedUndoRecordAtOnceAndKeepsTheStoreAndTheLog) {
    Import(false);
    const QByteArray& good = UndoB;
    const UndoRecordLayout layout(good);
    ASSERT_TRUE(layout.Damage().isEmpty());
    // The first table's header follows the magic: 'T', its number, its name's length and name.
    const qsizetype header = UndoRecordBytes::Magic.size();
    ASSERT_EQ(good.at(header), 'T');
    const qsizetype name = header + 3;
    // The first change: its kind, its table's number, its key values, its digest.
    const UndoRecordLayout::Entry first = layout.Entries().front();
    const qsizetype change = first.KeyAt - 2;
    // A text key of a later change: its type byte and length come just before it.
    const qsizetype text = good.indexOf(QByteArrayLiteral("\x03\x02p2"));
    // A column of the first table's header.
    const qsizetype column = good.indexOf(QByteArrayLiteral("\x05ProID"));
    ASSERT_GT(column, name);
    ASSERT_LT(column, first.KeyAt);
    ASSERT_EQ(good.at(change), 'I');
    ASSERT_GT(text, 0);

    const QByteArray otherTable = UndoRecordBytes::Magic +
                                  QByteArrayLiteral("T\x00\x09TIdMaster\x01\x09TableName\x01\x06LastID") +
                                  QByteArrayLiteral("I\x00\x03\x02p2") + QByteArray(8, '\0');
    ExpectEachRefused({
        {"empty", QByteArray("", 0)},
        {"the magic alone", good.left(header)},
        {"cut inside the magic", good.left(3)},
        {"another version", Replaced(good, header - 1, 1, "\x02")},
        {"cut after a header's kind", good.left(header + 1)},
        {"cut inside the first table's name", good.left(name + 2)},
        {"a first table numbered 1", Replaced(good, header + 1, 1, "\x01")},
        {"a quote in a table's name", Replaced(good, name + 1, 1, "\"")},
        {"a table name run past the end", Replaced(good, header + 2, 1, "\x7f")},
        {"a column the store does not have", Replaced(good, column, 6, "\x05ProIX")},
        {"a change kind of 'X'", Replaced(good, change, 1, "X")},
        {"a change of a table without a header", Replaced(good, change + 1, 1, "\x09")},
        {"a value type of 7", Replaced(good, first.KeyAt, 1, "\x07")},
        {"a text length past the end", Replaced(good, text + 1, 1, "\x7f")},
        {"a varint of eleven bytes", Replaced(good, text + 1, 1, QByteArray(11, '\xff'))},
        {"cut inside the first digest", good.left(first.DigestAt + 4)},
        {"cut one byte short", good.chopped(1)},
        {"a table the import does not write", otherTable},
        {"the undo record of another import", UndoA},
        {"random bytes after the magic", UndoRecordBytes::Magic + RandomBytes(5, 200)},
        // Well formed and of the same tables, but no longer the import's own rows.
        {"a flipped digest byte", Flipped(good, first.DigestAt, '\x01'), ImportUndo::Outcome::Conflict},
    });
    Restore();
    Keep(good);
    ImportUndo undo(*Store, Home.Path());
    ImportUndo::Result refusal;
    EXPECT_EQ(undo.Run(*undo.Next(refusal)).Kind, ImportUndo::Outcome::Undone);
}

TEST_F(DamagedUndoTest, RefusesEveryDamagedChangesetOfAnOlderRelease) {
    Import(true);
    const QByteArray& good = UndoB;
    // The first table's header: 'T', its column count, one key byte per column, its name.
    ASSERT_EQ(good.at(0), 'T');
    const qsizetype nameEnd = good.indexOf('\0', 2 + good.at(1));
    // A text value: its type byte and length come just before it.
    const qsizetype text = good.indexOf(QStringLiteral("プログラム二").toUtf8());
    ASSERT_GT(nameEnd, 0);
    ASSERT_GT(text, 2);
    ASSERT_EQ(good.at(text - 2), 3);

    ExpectEachRefused({
        {"cut after its first byte", good.left(1)},
        {"cut inside the first key bytes", good.left(3)},
        {"a table name without its NUL at the end", good.left(nameEnd)},
        {"a table header alone", good.left(nameEnd + 1)},
        {"cut after a change's kind", good.left(nameEnd + 2)},
        {"cut inside a text", good.left(text + 3)},
        {"cut three bytes short", good.left(good.size() - 3)},
        {"cut one byte short", good.chopped(1)},
        {"the column count's top bit set", Flipped(good, 1, '\x80')},
        {"one column fewer", Flipped(good, 1, '\x01')},
        {"a key byte of 2", Replaced(good, 2, 1, "\x02")},
        {"a flipped byte in the table name", Flipped(good, nameEnd - 1, '\x20')},
        {"the table name's NUL replaced", Replaced(good, nameEnd, 1, "x")},
        {"a change kind of 0x42", Replaced(good, nameEnd + 1, 1, "\x42")},
        {"an indirect flag of 9", Replaced(good, nameEnd + 2, 1, "\x09")},
        {"a value type of 7", Replaced(good, text - 2, 1, "\x07")},
        {"a text length past the end", Replaced(good, text - 1, 1, "\x7f")},
        {"a huge text length", Replaced(good, text - 1, 1, "\xff\xff\xff\xff\x7f")},
        {"a patchset's table header", Replaced(good, 0, 1, "P")},
        {"a table the import does not write", QByteArray("T\x02\x01\x00TIdMaster\x00\x12\x00\x05\x05", 17)},
        {"random bytes after a good header", good.left(nameEnd + 1) + RandomBytes(5, 200)},
        {"a flipped byte in a text", Flipped(good, text + 1, '\x01'), ImportUndo::Outcome::Conflict},
    });
    // The sound changeset still takes the older release's import back.
    Restore();
    Keep(good);
    ImportUndo undo(*Store, Home.Path());
    ImportUndo::Result refusal;
    EXPECT_EQ(undo.Run(*undo.Next(refusal)).Kind, ImportUndo::Outcome::Undone);
}

TEST_F(DamagedUndoTest, TheToolRefusesADamagedUndoRecordAsAChildProcessThatEnds) {
    Import(true);
    const qsizetype nameEnd = UndoB.indexOf('\0', 2 + UndoB.at(1));
    // SQLite's own reader never returns on this one.
    Keep(UndoB.left(nameEnd));
    const QString before = ReportSamples::Dump(*Store);
    Store.reset();

    const ToolRun run =
        RunCli({QStringLiteral("--home"), Home.Path(), QStringLiteral("undo"), QStringLiteral("--yes")});
    ASSERT_TRUE(run.Finished) << "perukion-cli undo hung";
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(
        run.Err.startsWith(QString(Refused).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + u'\n'))
        << run.Err.toStdString();
    Store = Home.OpenStore();
    EXPECT_EQ(ReportSamples::Dump(*Store), before);

    // The sound record still undoes the import.
    Keep(UndoB);
    Store.reset();
    EXPECT_EQ(RunCli({QStringLiteral("--home"), Home.Path(), QStringLiteral("undo"), QStringLiteral("--yes")})
                  .ExitCode,
              0);
}

// Cut exactly between two tables' changes, a record is well formed and of the import's own tables;
// only the hash kept with it tells that part of the import is missing.
TEST_F(DamagedUndoTest, ARecordCutBetweenItsTablesIsRefusedByItsHash) {
    // A changeset, as an older release kept, cut before the header of its last table: 'T', the
    // column count, a key mark per column, the name.
    Import(true);
    const std::pair<const char*, int> tables[] = {{"TADMaster", 2},      {"TCategoryMaster", 2},
                                                  {"TProgramMaster", 8}, {"TActionMaster", 10},
                                                  {"TRewardMaster", 4},  {"TYMMaster", 2}};
    qsizetype cut = 0;
    for (const auto& [name, columns] : tables) {
        const qsizetype at = UndoB.indexOf(QByteArray(name) + '\0');
        if (at > 0)
            cut = std::max(cut, at - 2 - columns);
    }
    ASSERT_GT(cut, 0);
    ASSERT_EQ(UndoB.at(cut), 'T');
    ASSERT_TRUE(ChangesetLayout(UndoB.left(cut)).Damage().isEmpty()) << "well formed";
    Store->Run(QStringLiteral("UPDATE TImportLog SET UndoData = ? WHERE ImportID = ?"),
               {UndoB.left(cut), IdB});
    const QString before = ReportSamples::Dump(*Store);
    ImportUndo undo(*Store, Home.Path());
    ImportUndo::Result refusal;
    const auto entry = undo.Next(refusal);
    ASSERT_TRUE(entry) << refusal.Message.toStdString();
    const ImportUndo::Result result = undo.Run(*entry);
    EXPECT_EQ(result.Kind, ImportUndo::Outcome::Damaged);
    EXPECT_TRUE(result.Message.contains(QStringLiteral("ハッシュ"))) << result.Message.toStdString();
    EXPECT_EQ(ReportSamples::Dump(*Store), before);
}

} // namespace
