// Undo data as the undo finds it kept in the store, of any bytes, against a store that holds a
// real import of the golden report. An undo record (this release's form): our reader must read it
// whole or refuse it, and taking back what fits the store must end (applied, refused or failed)
// and roll back without harm. A changeset (an older release's form): our reader must read it
// whole or refuse it, SQLite must read what ours accepts to its end with the same counts, and an
// undo of what passes the store's check must end without harm.
#include "FuzzInput.h"
#include "import/ImportLog.h"
#include "import/RecordedImport.h"
#include "import/ReportDrop.h"
#include "import/ReportFile.h"
#include "platform/ProgramFolder.h"
#include "store/Changeset.h"
#include "store/ChangesetLayout.h"
#include "store/SqliteHandle.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/UndoRecordApply.h"
#include "store/UndoRecordLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString Password = QStringLiteral("fuzz");

// Prefers the memory file system when it exists and can be written, and falls back to the ordinary
// temporary folder elsewhere.
QString WorkRoot() {
    const QString memory = QStringLiteral("/dev/shm");
    return QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
}

// Member order matters: members are destroyed in reverse, so Store is released before Root removes
// the folder that holds its file.
struct Work {
    QTemporaryDir Root{WorkRoot() + QStringLiteral("/perukion-fuzz-XXXXXX")};
    std::unique_ptr<StoreDb> Store;
};

// One store for the whole run, holding the import whose undo data the seeds are.
Work& Folder() {
    static Work work = [] {
        Work made;
        const QString program = made.Root.filePath(QStringLiteral("program")) + u'/';
        QDir().mkpath(program);
        if (const auto error = StoreDb::CreateNew(ProgramFolder::StorePath(program), Password))
            FuzzFailure("the store is made", *error);
        StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(program), Password);
        if (!opened.Store)
            FuzzFailure("the store opens", StoreDb::DescribeOpenFailure(opened));
        made.Store = std::move(opened.Store);
        made.Store->Run(QStringLiteral("PRAGMA synchronous=OFF"));
        const ReportDrop::Result dropped =
            ReportDrop::Accept({QStringLiteral(PERUKION_FUZZ_REPORT)}, program);
        if (dropped.Kind != ReportDrop::Outcome::Accepted)
            FuzzFailure("the golden report is accepted", dropped.Message);
        const ReportFile::Loaded report = ReportFile::Load(ProgramFolder::ReportCopyPath(program));
        const ReportImporter::Result imported =
            RecordedImport(*made.Store, program, 31)
                .Run(QStringLiteral("2005/01/17"), {QStringLiteral("REPORT.CSV"), dropped.FileHash},
                     report.Rows.Records);
        if (imported.Kind != ReportImporter::Outcome::Completed)
            FuzzFailure("the golden report imports", imported.Message);
        return made;
    }();
    return work;
}

// Walks the changeset with SQLite's own iterator and writes the counts in the form OurCounts uses,
// such as "TActionMaster 2/1/0;" for two inserts and one update. A failure gives a text without
// the closing semicolon, which can't equal anything OurCounts returns.
QString SqliteCounts(const QByteArray& changeset) {
    sqlite3_changeset_iter* iter = nullptr;
    int code = sqlite3changeset_start(&iter, static_cast<int>(changeset.size()),
                                      const_cast<char*>(changeset.constData()));
    if (code != SQLITE_OK)
        return QStringLiteral("start %1").arg(code);
    QMap<QString, Changeset::TableCounts> counts;
    // The last code is kept because it tells the two ways out of the loop apart: SQLITE_DONE at a
    // proper end, anything else on an error.
    while ((code = sqlite3changeset_next(iter)) == SQLITE_ROW) {
        const char* table = nullptr;
        int columns = 0;
        int op = 0;
        int indirect = 0;
        sqlite3changeset_op(iter, &table, &columns, &op, &indirect);
        // The first mention of a table creates its entry; a table that turns up again later in the
        // changeset adds to the same one.
        Changeset::TableCounts& count = counts[QString::fromUtf8(table)];
        ++(op == SQLITE_INSERT ? count.Inserted : op == SQLITE_UPDATE ? count.Updated : count.Deleted);
    }
    // Needed on the error path too, as it frees the iterator, so it comes before the check of
    // either code.
    const int finalized = sqlite3changeset_finalize(iter);
    if (code != SQLITE_DONE || finalized != SQLITE_OK)
        return QStringLiteral("next %1, finalize %2").arg(code).arg(finalized);
    // QMap iterates in key order, so the text does not depend on the order of tables in the
    // changeset.
    QString text;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        text += QStringLiteral("%1 %2/%3/%4;")
                    .arg(count.key())
                    .arg(count->Inserted)
                    .arg(count->Updated)
                    .arg(count->Deleted);
    return text;
}

// Must keep the exact format of SqliteCounts, because the two results are compared as plain
// strings.
QString OurCounts(const ChangesetLayout& layout) {
    QString text;
    for (auto table = layout.Tables().cbegin(); table != layout.Tables().cend(); ++table) {
        // SQLite's iterator does not show a table header without changes.
        if (table->Inserted + table->Updated + table->Deleted == 0)
            continue;
        text += QStringLiteral("%1 %2/%3/%4;")
                    .arg(table.key())
                    .arg(table->Inserted)
                    .arg(table->Updated)
                    .arg(table->Deleted);
    }
    return text;
}

} // namespace

// Building the store here keeps its cost out of the first input. The application object is static
// so that it outlives this call.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    Folder();
    return 0;
}

QString ActionCount(StoreDb& store) {
    QSqlQuery rows = store.Run(QStringLiteral("SELECT COUNT(*) FROM TActionMaster"));
    return rows.next() ? rows.value(0).toString() : QString();
}

void TakeBackRecord(StoreDb& store, const QByteArray& bytes) {
    const UndoRecordLayout record(bytes);
    if (!record.Damage().isEmpty())
        return;
    qsizetype counted = 0;
    for (const UndoRecordLayout::Table& table : record.Tables())
        counted += table.Inserted + table.Updated + table.Deleted;
    FUZZ_CHECK(counted == static_cast<qsizetype>(record.Entries().size()), QStringLiteral("counts"));
    try {
        if (UndoRecordApply::Mismatch(store, record, ImportLog::ImportedTables()))
            return;
        const QString before = ActionCount(store);
        {
            StoreTransaction undo(store);
            UndoRecordApply::Run(store, record, QStringLiteral("TProgramMaster"),
                                 [](const UndoRecordLayout::Table&, const QVariantList&) {});
        }
        FUZZ_CHECK(ActionCount(store) == before, QStringLiteral("rolled back"));
    } catch (const StoreError&) {
        // Refused by SQLite with a message: the undo says so and changes nothing.
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Work& work = Folder();
    const QByteArray changeset = FuzzInput(data, size).All();
    if (UndoRecordLayout::IsUndoRecord(changeset)) {
        TakeBackRecord(*work.Store, changeset);
        return 0;
    }
    const ChangesetLayout layout(changeset);
    if (!layout.Damage().isEmpty())
        return 0;
    FUZZ_CHECK(SqliteCounts(changeset) == OurCounts(layout),
               SqliteCounts(changeset) + u'\n' + OurCounts(layout));
    try {
        if (Changeset::Damage(*work.Store, changeset, ImportLog::ImportedTables()))
            return 0;
        Changeset::Rows(changeset, QStringLiteral("TProgramMaster"));
        Changeset::Invert(changeset);
        QSqlQuery rows = work.Store->Run(QStringLiteral("SELECT COUNT(*) FROM TActionMaster"));
        const QString before = rows.next() ? rows.value(0).toString() : QString();
        {
            StoreTransaction undo(*work.Store);
            Changeset::Apply(*work.Store, changeset);
        }
        QSqlQuery after = work.Store->Run(QStringLiteral("SELECT COUNT(*) FROM TActionMaster"));
        FUZZ_CHECK(after.next() && after.value(0).toString() == before, QStringLiteral("rolled back"));
    } catch (const StoreError&) {
        // Refused by SQLite with a message: the undo says so and changes nothing.
    }
    return 0;
}
