/*
 * Writes a report's records into TServiceResult in one transaction, where each is added, updates
 * the row with its key or leaves it alone. Run lets RecordReader turn a record into a Result or a
 * problem text, and ResultUpsert writes the Result; the first problem ends the run before the
 * commit. After the records come the month sums, the file's own row and the caller's beforeCommit,
 * then the commit. One reader has to serve the whole file, because it counts records that look
 * alike.
 */
#include "services/ServiceResultImport.h"

#include "services/ServiceAmount.h"
#include "services/ServiceDate.h"
#include "services/ServiceMapping.h"
#include "services/ServiceReportFile.h"
#include "store/ServiceMonthSums.h"
#include "store/SqliteHandle.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QHash>
#include <variant>

namespace {

// Run writes ImportedAt in this format and ImportedBefore parses it back, so a change here makes
// the stored times unreadable.
const QString TimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

struct Result {
    QString Key;
    QString Date;  // yyyy/MM/dd
    QString Month; // yyyyMM
    QString Name;
    // nullopt when the mapping has no sales column, stored as NULL; an empty cell in a mapped
    // column is 0.
    std::optional<std::int64_t> Sales;
    std::int64_t Reward = 0;
    QString Status;
    QString ServiceId;
};

// These words are stored and compared on the next import, so rewording one would make rows that
// hold the old word count as updated.
QString StatusText(ServiceMapping::Status status) {
    switch (status) {
    case ServiceMapping::Status::Confirmed:
        return QStringLiteral("confirmed");
    case ServiceMapping::Status::Pending:
        return QStringLiteral("pending");
    case ServiceMapping::Status::Rejected:
        return QStringLiteral("rejected");
    }
    return {};
}

// True also for a record without cells or with nothing but separators and spaces.
bool IsBlank(const QStringList& cells) {
    for (const QString& cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Reads records one at a time. Cells, Line and Index belong to the record being read, Problem
// holds the latest refusal, and Occurrences lasts for the whole file. The file and the mapping are
// held by reference and have to outlive the reader.
class RecordReader {
public:
    RecordReader(const ServiceReportFile& file, const ServiceMapping& mapping)
        : File(file), Mapping(mapping) {}

    // The result of one record, or why it cannot be read.
    std::variant<Result, QString> Read(const CsvReader::Row& row, int index) {
        Cells = &row.Cells;
        Line = row.Line;
        Index = index;
        Result result;
        // ReadDate and ReadAmount leave their reason in Problem when they fail, which is why a
        // failed read can return Problem at once.
        const auto date = ReadDate(Mapping.DateColumn);
        if (!date)
            return Problem;
        result.Date = date->toString(QStringLiteral("yyyy/MM/dd"));
        QDate month = *date;
        // A result of 2024/01/31 confirmed on 2024/02/10 keeps its date but gets the month 202402;
        // with the confirmation cell empty it stays in 202401.
        if (!Mapping.ConfirmDateColumn.isEmpty() && !Cell(Mapping.ConfirmDateColumn).trimmed().isEmpty()) {
            const auto confirmed = ReadDate(Mapping.ConfirmDateColumn);
            if (!confirmed)
                return Problem;
            month = *confirmed;
        }
        result.Month = month.toString(QStringLiteral("yyyyMM"));
        result.Name = Cell(Mapping.NameColumn).trimmed();
        if (result.Name.isEmpty())
            return Refuse(Mapping.NameColumn, QStringLiteral("が空です。"));
        const auto reward = ReadAmount(Mapping.RewardColumn);
        if (!reward)
            return Problem;
        result.Reward = *reward;
        if (!Mapping.SalesColumn.isEmpty()) {
            if (Cell(Mapping.SalesColumn).trimmed().isEmpty()) {
                result.Sales = 0;
            } else {
                result.Sales = ReadAmount(Mapping.SalesColumn);
                if (!result.Sales)
                    return Problem;
            }
        }
        result.Status = QStringLiteral("confirmed");
        if (!Mapping.StatusColumn.isEmpty()) {
            // An unknown word refuses the file, since a guess would put the reward under the wrong
            // status.
            const auto status = Mapping.StatusOf(Cell(Mapping.StatusColumn));
            if (!status)
                return Refuse(Mapping.StatusColumn,
                              QStringLiteral("が確定・未確定・否認のどの言葉でもありません。"));
            result.Status = StatusText(*status);
        }
        if (!Mapping.ResultIdColumn.isEmpty()) {
            result.ServiceId = Cell(Mapping.ResultIdColumn).trimmed();
            // Results without an ID would all share the key "id:" and overwrite each other. An ID
            // that occurs twice in a file ends up as one row with the later record's values.
            if (result.ServiceId.isEmpty())
                return Refuse(Mapping.ResultIdColumn, QStringLiteral("が空です。"));
            result.Key = QStringLiteral("id:") + result.ServiceId;
        } else {
            // Without an ID, the date, name and reward identify a result, and a running number
            // tells equal ones apart: two records of 2024/01/05 with the same name and 500 end in
            // 1 and 2, so both are kept. Reading the file again gives the same keys and adds
            // nothing. Status and sales stay out of the key, so a change in them updates the row.
            // The control character keeps neighbouring fields from running together.
            const QString same =
                result.Date + u'\x1f' + result.Name + u'\x1f' + QString::number(result.Reward);
            result.Key = QStringLiteral("row:") + same + u'\x1f' + QString::number(++Occurrences[same]);
        }
        return result;
    }

private:
    QString Cell(const QString& column) const {
        // A missing column or a record shorter than the header reads as an empty cell, not past
        // the end.
        const int at = File.Column(column);
        return at >= 0 && at < Cells->size() ? Cells->at(at) : QString();
    }

    QString Refuse(const QString& column, const QString& what) {
        const QString where = QStringLiteral("%1行目（%2件目）").arg(Line).arg(Index);
        // The four values go in with one call, so a "%1" inside a cell's text is not taken for a
        // placeholder.
        Problem = QStringLiteral("%1の列「%2」の値「%3」%4").arg(where, column, Cell(column), what);
        return Problem;
    }

    std::optional<QDate> ReadDate(const QString& column) {
        const auto date = ServiceDate::Parse(Cell(column), Mapping.DateFormat);
        if (!date)
            Refuse(column, QStringLiteral("が %1 の日付として読めません。").arg(Mapping.DateFormat));
        return date;
    }

    std::optional<std::int64_t> ReadAmount(const QString& column) {
        const auto amount = ServiceAmount::Parse(Cell(column), Mapping.Currency);
        if (!amount)
            Refuse(column, QStringLiteral("が金額（%1）として読めません。").arg(Mapping.Currency));
        return amount;
    }

    const ServiceReportFile& File;
    const ServiceMapping& Mapping;
    const QStringList* Cells = nullptr;
    int Line = 0;
    int Index = 0;
    QString Problem;
    QHash<QString, int> Occurrences;
};

// Looks at every cell, mapped or not, and runs before the record is read, because Refuse would
// quote the long value in its message. A cell beyond the header is named by its position: the
// eighth cell under five names is "8".
std::optional<QString> TooLongCell(const ServiceReportFile& file, const CsvReader::Row& row, int index) {
    for (qsizetype column = 0; column < row.Cells.size(); ++column) {
        if (row.Cells.at(column).size() > ServiceResultImport::LongestCell)
            return QStringLiteral("%1行目（%2件目）の列「%3」の値が %4 文字あり、長すぎます（%5 文字まで）。")
                .arg(row.Line)
                .arg(index)
                .arg(file.Header.value(column, QString::number(column + 1)))
                .arg(row.Cells.at(column).size())
                .arg(ServiceResultImport::LongestCell);
    }
    return std::nullopt;
}

// The one statement that adds or updates a result, on the C API: the Qt layer's own work per
// statement would cost more than SQLite's for a file of many thousand results.
class ResultUpsert {
public:
    ResultUpsert(StoreDb& store, const QString& sql) : Db(SqliteHandle(store)) {
        // Prepared once and run for each record; the persistent flag tells SQLite to expect that.
        // If preparing fails, the destructor does not run, but Statement is then null and there is
        // nothing to finalize.
        const int code = sqlite3_prepare_v3(Db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT,
                                            &Statement, nullptr);
        if (code != SQLITE_OK)
            throw StoreError(SqliteError(Db, code));
    }
    ~ResultUpsert() { sqlite3_finalize(Statement); }
    ResultUpsert(const ResultUpsert&) = delete;
    ResultUpsert& operator=(const ResultUpsert&) = delete;

    // The values that all rows of the file share. They have to be set before the first Write,
    // which binds them beside the result's own.
    void SetFixed(const QString& afid, const QString& currency, const QString& fileName,
                  const QString& importedAt) {
        Afid = afid;
        Currency = currency;
        FileName = fileName;
        ImportedAt = importedAt;
    }

    // The new row's ID when it was added, 0 when an existing one changed, nullopt when it was already
    // as the file says.
    std::optional<qint64> Write(const Result& result) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(Statement);
        Text(1, Afid);
        Text(2, result.Key);
        Text(3, result.Date);
        Text(4, result.Month);
        Text(5, result.Name);
        // A reset keeps the old bindings, so an absent value has to be bound as NULL; otherwise
        // the previous record's would be written again.
        if (result.Sales)
            sqlite3_bind_int64(Statement, 6, *result.Sales);
        else
            sqlite3_bind_null(Statement, 6);
        sqlite3_bind_int64(Statement, 7, result.Reward);
        Text(8, Currency);
        Text(9, result.Status);
        if (result.ServiceId.isEmpty())
            sqlite3_bind_null(Statement, 10);
        else
            Text(10, result.ServiceId);
        Text(11, FileName);
        Text(12, ImportedAt);
        // Only an added row sets the last inserted row ID; an updated one leaves it as it was.
        sqlite3_set_last_insert_rowid(Db, 0);
        const int code = sqlite3_step(Statement);
        if (code != SQLITE_DONE)
            throw StoreError(SqliteError(Db, code));
        // An update and an untouched row both leave the row ID at 0, so the change count has to be
        // asked first.
        if (sqlite3_changes(Db) == 0)
            return std::nullopt;
        return sqlite3_last_insert_rowid(Db);
    }

private:
    // The store keeps UTF-8; binding it so spares SQLite a translation of every text.
    void Text(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLite has to take its own copy, as utf8 is gone when this method returns, before the
        // statement is stepped.
        sqlite3_bind_text(Statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }

    sqlite3* Db;
    sqlite3_stmt* Statement = nullptr;
    QString Afid;
    QString Currency;
    QString FileName;
    QString ImportedAt;
};

} // namespace

namespace ServiceResultImport {

std::optional<QDateTime> ImportedBefore(StoreDb& store, const QString& afid, const ServiceReportFile& file) {
    // The match is on the bytes' hash, so a renamed copy is found, while the same bytes imported
    // for another service are not.
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT ImportedAt FROM TServiceFileMaster WHERE AFID = ? AND FileHash = ?"),
                  {afid, QString::fromLatin1(file.Sha256)});
    if (!query.next())
        return std::nullopt;
    return QDateTime::fromString(query.value(0).toString(), TimeFormat);
}

ServiceImportOutcome Run(StoreDb& store, const QString& afid, const ServiceReportFile& file,
                         const ServiceMapping& mapping, const QDateTime& now,
                         const std::function<void(const ServiceImportOutcome&)>& beforeCommit) {
    ServiceImportOutcome outcome;
    if (auto problem = mapping.CheckAgainst(file)) {
        outcome.Message = *problem;
        return outcome;
    }
    const QString importedAt = now.toString(TimeFormat);
    // The statement compares with IS NOT because Sales and ServiceResultID can be NULL, and a
    // plain inequality with NULL would miss the change. SourceFile and ImportedAt are left out of
    // the comparison, so a result that comes again unchanged in another file keeps the file name
    // and time of its last real change. The transaction is declared before upsert, so the
    // statement is finalized before the transaction object goes.
    StoreTransaction transaction(store);
    // A row that would not change is not written, so what the statement did tells the three apart.
    ResultUpsert upsert(
        store,
        QStringLiteral(
            "INSERT INTO TServiceResult (AFID, ResultKey, ResultDate, ResultYM, ItemName, Sales, Reward, "
            "Currency, "
            "Status, ServiceResultID, SourceFile, ImportedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (AFID, ResultKey) DO UPDATE SET ResultDate = excluded.ResultDate, ResultYM = "
            "excluded.ResultYM, "
            "ItemName = excluded.ItemName, Sales = excluded.Sales, Reward = excluded.Reward, Currency = "
            "excluded.Currency, "
            "Status = excluded.Status, ServiceResultID = excluded.ServiceResultID, SourceFile = "
            "excluded.SourceFile, "
            "ImportedAt = excluded.ImportedAt "
            "WHERE (ResultDate, ResultYM, ItemName, Sales, Reward, Currency, Status, ServiceResultID) IS NOT "
            "(excluded.ResultDate, excluded.ResultYM, excluded.ItemName, excluded.Sales, excluded.Reward, "
            "excluded.Currency, excluded.Status, excluded.ServiceResultID)"));
    upsert.SetFixed(afid, mapping.Currency, file.FileName, importedAt);
    RecordReader reader(file, mapping);
    int index = 0;
    for (const CsvReader::Row& row : file.Rows) {
        // Blank records do not move the index, so the record number in a message and the Records
        // figure stored below count real ones.
        if (IsBlank(row.Cells))
            continue;
        ++index;
        const std::optional<QString> tooLong = TooLongCell(file, row, index);
        const auto read = tooLong ? std::variant<Result, QString>(*tooLong) : reader.Read(row, index);
        if (const QString* problem = std::get_if<QString>(&read)) {
            ServiceImportOutcome refused;
            refused.Message =
                QStringLiteral("%1\r\nこのファイルは読み込みませんでした。データは何も変更していません。")
                    .arg(*problem);
            // The rows written so far are left uncommitted, and a fresh outcome keeps their counts
            // from the caller.
            return refused;
        }
        const Result& result = std::get<Result>(read);
        const std::optional<qint64> id = upsert.Write(result);
        if (!id)
            ++outcome.Unchanged;
        else if (*id != 0)
            ++outcome.Added;
        else
            ++outcome.Updated;
    }
    // The sums follow from the results, so a file that changed none of them needs no new sums.
    if (outcome.Added + outcome.Updated > 0)
        SumAgain(store, afid);
    // Written even when every result was unchanged, since ImportedBefore looks here; the same
    // bytes again replace the time.
    store.Run(QStringLiteral("INSERT INTO TServiceFileMaster (AFID, FileHash, FileName, ImportedAt, Records) "
                             "VALUES (?, ?, ?, ?, ?) ON CONFLICT (AFID, FileHash) DO UPDATE SET "
                             "FileName = excluded.FileName, ImportedAt = excluded.ImportedAt, Records = "
                             "excluded.Records"),
              {afid, QString::fromLatin1(file.Sha256), file.FileName, importedAt, index});
    // The callback sees the final counts with all writes done but uncommitted, and an exception
    // from it skips the commit.
    if (beforeCommit)
        beforeCommit(outcome);
    transaction.Commit();
    return outcome;
}

// Run calls this before its commit, so the month sums change together with the results.
void SumAgain(StoreDb& store, const QString& afid) {
    ServiceMonthSums::SumAgain(store, afid);
}

} // namespace ServiceResultImport
