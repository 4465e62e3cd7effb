/*
 * Keeps the history of imports in TImportLog, and for the newest of them the data that can take an
 * import back. Add() writes a row and thins out older undo data, MarkUndone() closes a row, and
 * the lookups that return entries share Select(). UndoData and UndoHash are set and cleared
 * together, so that UndoDataIntact() can compare data read back with the hash Add() stored.
 */
#include "import/ImportLog.h"

#include "platform/Sha256.h"
#include "store/StoreDb.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// Select() reads these by position, so a column added or moved here must be matched there. The
// undo data itself is not fetched, only whether it exists.
const QString Columns = QStringLiteral(
    "ImportID, ReportDate, FileName, FileHash, RecordsRead, ProgramsAdded, ActionsAdded, RewardsWritten, "
    "StartedAt, EndedAt, Undone, UndoData IS NOT NULL, Source, Service, COALESCE(Retired, '')");

} // namespace

const QStringList& ImportLog::ImportedTables() {
    static const QStringList tables{
        QStringLiteral("TADMaster"),
        QStringLiteral("TCategoryMaster"),
        QStringLiteral("TProgramMaster"),
        QStringLiteral("TActionMaster"),
        QStringLiteral("TRewardMaster"),
        QStringLiteral("TYMMaster"),
        // What the reports say about each program, beside the designed tables.
        QStringLiteral("TProgramReportMaster"),
        QStringLiteral("TReportDateMaster"),
    };
    return tables;
}

ImportLog::ImportLog(StoreDb& store) : Store(store) {}

void ImportLog::Add(const Entry& entry, const QByteArray& undoData, int keptUndoData) {
    // An import that changed nothing keeps an empty record, not a missing one.
    const QByteArray kept = undoData.isNull() ? QByteArray("") : undoData;
    // With nothing to keep, the data and its hash are both bound as typed nulls, and the entry is
    // not undoable from the start.
    const bool keep = keptUndoData > 0;
    Store.Run(QStringLiteral(
                  "INSERT INTO TImportLog (ReportDate, FileName, FileHash, RecordsRead, "
                  "ProgramsAdded, ActionsAdded, RewardsWritten, StartedAt, EndedAt, Undone, "
                  "UndoData, Source, Service, UndoHash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
              {entry.ReportDate, entry.FileName, entry.FileHash, entry.RecordsRead, entry.ProgramsAdded,
               entry.ActionsAdded, entry.RewardsWritten, entry.StartedAt, entry.EndedAt,
               keep ? QVariant(kept) : QVariant(QMetaType(QMetaType::QByteArray)), entry.Origin,
               entry.Service, keep ? QVariant(Sha256::Hex(kept)) : QVariant(QMetaType(QMetaType::QString))});
    // Rows stay in the log; only their undo data goes. With keptUndoData 2 and data on imports 5,
    // 7, 8 and 9, the last two keep theirs. Rows already without data take up no place in that
    // count, and a negative count is treated as 0.
    Store.Run(QStringLiteral(
                  "UPDATE TImportLog SET UndoData = NULL, UndoHash = NULL WHERE UndoData IS NOT NULL AND "
                  "ImportID NOT IN (SELECT ImportID FROM TImportLog WHERE UndoData IS NOT NULL "
                  "ORDER BY ImportID DESC LIMIT ?)"),
              {std::max(keptUndoData, 0)});
}

// Dropping the data makes an undo a one-time step, while the row remains as history and no longer
// counts in the lookups that ask for Undone = 0.
void ImportLog::MarkUndone(qint64 id) {
    Store.Run(QStringLiteral(
                  "UPDATE TImportLog SET Undone = 1, UndoData = NULL, UndoHash = NULL WHERE ImportID = ?"),
              {id});
}

// The where text is either empty or a whole WHERE clause, its question marks filled from params in
// order. Entries come newest first, by ImportID.
QList<ImportLog::Entry> ImportLog::Select(const QString& where, const QVariantList& params) {
    QSqlQuery query = Store.Run(
        QStringLiteral("SELECT %1 FROM TImportLog %2 ORDER BY ImportID DESC").arg(Columns, where), params);
    QList<Entry> entries;
    while (query.next()) {
        Entry entry;
        entry.Id = query.value(0).toLongLong();
        entry.ReportDate = query.value(1).toString();
        entry.FileName = query.value(2).toString();
        entry.FileHash = query.value(3).toString();
        entry.RecordsRead = query.value(4).toInt();
        entry.ProgramsAdded = query.value(5).toInt();
        entry.ActionsAdded = query.value(6).toInt();
        entry.RewardsWritten = query.value(7).toInt();
        entry.StartedAt = query.value(8).toString();
        entry.EndedAt = query.value(9).toString();
        entry.Undone = query.value(10).toInt() != 0;
        entry.Undoable = query.value(11).toInt() != 0;
        entry.Origin = query.value(12).toString();
        entry.Service = query.value(13).toString();
        entry.Retired = query.value(14).toString();
        entries.append(entry);
    }
    return entries;
}

QList<ImportLog::Entry> ImportLog::All() {
    return Select(QString(), {});
}

// Looks across all services, unlike LatestOfFile(). When no import is left, MAX gives NULL, which
// equals no ImportID, so the list is empty.
std::optional<ImportLog::Entry> ImportLog::NewestNotUndone() {
    const QList<Entry> entries = Select(
        QStringLiteral("WHERE ImportID = (SELECT MAX(ImportID) FROM TImportLog WHERE Undone = 0)"), {});
    if (entries.isEmpty())
        return std::nullopt;
    return entries.first();
}

// Matches by the hash of the file, not its name. An undone import does not count, so a file whose
// imports were all undone gives nullopt.
std::optional<ImportLog::Entry> ImportLog::LatestOfFile(const QString& fileHash) {
    const QList<Entry> entries = Select(
        QStringLiteral(
            "WHERE ImportID = (SELECT MAX(ImportID) FROM TImportLog WHERE FileHash = ? AND Undone = 0 AND "
            "Service = ?)"),
        {fileHash, A8Service()});
    if (entries.isEmpty())
        return std::nullopt;
    return entries.first();
}

QString ImportLog::NewestReportDate() {
    QSqlQuery logged =
        Store.Run(QStringLiteral("SELECT MAX(ReportDate) FROM TImportLog WHERE Undone = 0 AND Service = ?"),
                  {A8Service()});
    // MAX returns a row even when no import matches, with NULL in it, so next() alone would not
    // show that the log is empty.
    if (logged.next() && !logged.value(0).isNull())
        return logged.value(0).toString();
    logged.finish();
    // Without a logged date the newest day among the stored figures stands in; if there is none
    // either, the result is an empty string.
    QSqlQuery figures = Store.Run(QStringLiteral("SELECT MAX(ActDate) FROM TActionMaster"));
    return figures.next() ? figures.value(0).toString() : QString();
}

std::optional<QByteArray> ImportLog::UndoData(qint64 id) {
    QSqlQuery query = Store.Run(
        QStringLiteral(
            "SELECT UndoData IS NOT NULL, UndoData FROM TImportLog WHERE ImportID = ? AND Undone = 0"),
        {id});
    // The flag in the first column separates absent data from empty data: an import that changed
    // nothing yields an empty array, not nullopt.
    if (!query.next() || query.value(0).toInt() == 0)
        return std::nullopt;
    return query.value(1).toByteArray();
}

// False as well when the row is gone or its hash was cleared by Add() or MarkUndone().
bool ImportLog::UndoDataIntact(qint64 id, const QByteArray& undoData) {
    QSqlQuery query = Store.Run(QStringLiteral("SELECT UndoHash FROM TImportLog WHERE ImportID = ?"), {id});
    return query.next() && !query.value(0).isNull() && query.value(0).toString() == Sha256::Hex(undoData);
}
