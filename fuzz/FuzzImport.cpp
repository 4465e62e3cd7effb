// The whole import, as the tool runs it, of any file into a real store in a temporary folder:
// the import may refuse the file or stop at a record, but the store must stay sound.
#include "FuzzInput.h"
#include "import/ReportDrop.h"
#include "import/ReportFile.h"
#include "import/ReportImporter.h"
#include "import/ReportReader.h"
#include "platform/Cp932Text.h"
#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString Password = QStringLiteral("fuzz");

// One program folder and one open store for the whole run: opening a store checks its password
// hash, which would cost more than the import itself.
// In memory where it can be: the import syncs the description files' file system, which on a
// disk costs far more than the import.
QString WorkRoot() {
    const QString memory = QStringLiteral("/dev/shm");
    return QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
}

struct Work {
    QTemporaryDir Root{WorkRoot() + QStringLiteral("/perukion-fuzz-XXXXXX")};
    QString Program;
    QString Report;
    std::unique_ptr<StoreDb> Store;
    QStringList Tables;
};

Work& Folder() {
    static Work work = [] {
        Work made;
        made.Program = made.Root.filePath(QStringLiteral("program")) + u'/';
        made.Report = made.Root.filePath(QStringLiteral("report.csv"));
        QDir().mkpath(made.Program);
        if (const auto error = StoreDb::CreateNew(ProgramFolder::StorePath(made.Program), Password))
            FuzzFailure("the store is made", *error);
        StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(made.Program), Password);
        if (!opened.Store)
            FuzzFailure("the store opens", StoreDb::DescribeOpenFailure(opened));
        made.Store = std::move(opened.Store);
        // Nothing here needs to outlive a power cut.
        made.Store->Run(QStringLiteral("PRAGMA synchronous=OFF"));
        QSqlQuery tables = made.Store->Run(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND name <> "
            "'TStoreKeyMaster'"));
        while (tables.next())
            made.Tables.append(tables.value(0).toString());
        return made;
    }();
    return work;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Work& work = Folder();
    // Each input starts from an empty store and no description files.
    {
        StoreTransaction emptying(*work.Store);
        for (const QString& table : work.Tables)
            work.Store->Run(QStringLiteral("DELETE FROM %1").arg(table));
        emptying.Commit();
    }
    QDir(work.Program + QStringLiteral("data")).removeRecursively();
    {
        QFile report(work.Report);
        if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzFailure("the report is written", work.Report);
        report.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    const ReportDrop::Result dropped = ReportDrop::Accept({work.Report}, work.Program);
    if (dropped.Kind == ReportDrop::Outcome::Accepted) {
        const QString copy = ProgramFolder::ReportCopyPath(work.Program);
        // The records as the whole text gives them, as the reader gives them in pieces of a few
        // bytes (each cut somewhere new), and as the drop counted them on the bytes: all the same.
        const ReportFile::Loaded whole = ReportFile::FromDecoded(
            Cp932Text::Decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
                .Text,
            copy);
        ReportReader pieces(copy, dropped.Records, 7);
        QList<CsvReader::Row> read;
        for (CsvReader::Row row; pieces.Next(row);)
            read.append(row);
        FUZZ_CHECK(whole.Message.has_value() == pieces.Error().has_value() &&
                       whole.Message.has_value() == dropped.ReadError.has_value(),
                   whole.Message.value_or(QStringLiteral("whole")) +
                       pieces.Error().value_or(QStringLiteral("pieces")));
        if (!whole.Message) {
            FUZZ_CHECK(read.size() == whole.Rows.Records.size() && read.size() == dropped.Records,
                       QStringLiteral("%1 %2 %3")
                           .arg(read.size())
                           .arg(whole.Rows.Records.size())
                           .arg(dropped.Records));
            for (qsizetype i = 0; i < read.size(); ++i)
                FUZZ_CHECK(read.at(i).Cells == whole.Rows.Records.at(i).Cells &&
                               read.at(i).Line == whole.Rows.Records.at(i).Line,
                           QString::number(i));
            ReportReader records(copy, dropped.Records);
            const ReportImporter::Result result =
                ReportImporter(*work.Store, work.Program).Run(QStringLiteral("2005/01/17"), records);
            FUZZ_CHECK(result.Kind == ReportImporter::Outcome::Completed || !result.Message.isEmpty(),
                       QString::number(result.Imported));
        }
    } else {
        FUZZ_CHECK(!dropped.Message.isEmpty(), QString::number(static_cast<int>(dropped.Kind)));
    }
    QSqlQuery check(work.Store->Database());
    FUZZ_CHECK(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next(),
               check.lastError().text());
    FUZZ_CHECK(check.value(0).toString() == QStringLiteral("ok"), check.value(0).toString());
    return 0;
}
