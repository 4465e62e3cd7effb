#include "services/ServiceResultImport.h"

#include "services/ServiceAmount.h"
#include "services/ServiceDate.h"
#include "services/ServiceMapping.h"
#include "services/ServiceReportFile.h"
#include "store/StoreDb.h"

#include <QHash>
#include <variant>

namespace {

const QString TimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

struct Result {
    QString Key;
    QString Date;  // yyyy/MM/dd
    QString Month; // yyyyMM
    QString Name;
    std::optional<std::int64_t> Sales;
    std::int64_t Reward = 0;
    QString Status;
    QString ServiceId;
};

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

bool IsBlank(const QStringList& cells) {
    for (const QString& cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

class RecordReader {
public:
    RecordReader(const ServiceReportFile& file, const ServiceMapping& mapping)
        : File(file), Mapping(mapping) {}

    // The result of one record, or why it cannot be read.
    std::variant<Result, QString> Read(const CsvReader::Row& row, int index) {
        Cells = &row.Cells;
        Where = QStringLiteral("%1行目（%2件目）").arg(row.Line).arg(index);
        Result result;
        const auto date = ReadDate(Mapping.DateColumn);
        if (!date)
            return Problem;
        result.Date = date->toString(QStringLiteral("yyyy/MM/dd"));
        QDate month = *date;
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
            const auto status = Mapping.StatusOf(Cell(Mapping.StatusColumn));
            if (!status)
                return Refuse(Mapping.StatusColumn,
                              QStringLiteral("が確定・未確定・否認のどの言葉でもありません。"));
            result.Status = StatusText(*status);
        }
        if (!Mapping.ResultIdColumn.isEmpty()) {
            result.ServiceId = Cell(Mapping.ResultIdColumn).trimmed();
            if (result.ServiceId.isEmpty())
                return Refuse(Mapping.ResultIdColumn, QStringLiteral("が空です。"));
            result.Key = QStringLiteral("id:") + result.ServiceId;
        } else {
            const QString same =
                result.Date + u'\x1f' + result.Name + u'\x1f' + QString::number(result.Reward);
            result.Key = QStringLiteral("row:%1\x1f%2").arg(same).arg(++Occurrences[same]);
        }
        return result;
    }

private:
    QString Cell(const QString& column) const {
        const int at = File.Column(column);
        return at >= 0 && at < Cells->size() ? Cells->at(at) : QString();
    }

    QString Refuse(const QString& column, const QString& what) {
        Problem = QStringLiteral("%1の列「%2」の値「%3」%4").arg(Where, column, Cell(column), what);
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
    QString Where;
    QString Problem;
    QHash<QString, int> Occurrences;
};

} // namespace

namespace ServiceResultImport {

std::optional<QDateTime> ImportedBefore(StoreDb& store, const QString& afid, const ServiceReportFile& file) {
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT ImportedAt FROM TServiceFileMaster WHERE AFID = ? AND FileHash = ?"),
                  {afid, QString::fromLatin1(file.Sha256)});
    if (!query.next())
        return std::nullopt;
    return QDateTime::fromString(query.value(0).toString(), TimeFormat);
}

ServiceImportOutcome Run(StoreDb& store, const QString& afid, const ServiceReportFile& file,
                         const ServiceMapping& mapping, const QDateTime& now) {
    ServiceImportOutcome outcome;
    if (auto problem = mapping.CheckAgainst(file)) {
        outcome.Error = *problem;
        return outcome;
    }
    const QString importedAt = now.toString(TimeFormat);
    StoreTransaction transaction(store);
    QSqlQuery find = store.Prepare(QStringLiteral(
        "SELECT ResultDate, ResultYM, ItemName, Sales, Reward, Currency, Status, ServiceResultID "
        "FROM TServiceResult WHERE AFID = ? AND ResultKey = ?"));
    QSqlQuery insert = store.Prepare(QStringLiteral(
        "INSERT INTO TServiceResult (AFID, ResultKey, ResultDate, ResultYM, ItemName, Sales, Reward, "
        "Currency, Status, "
        "ServiceResultID, SourceFile, ImportedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery update = store.Prepare(QStringLiteral(
        "UPDATE TServiceResult SET ResultDate = ?, ResultYM = ?, ItemName = ?, Sales = ?, Reward = ?, "
        "Currency = ?, "
        "Status = ?, ServiceResultID = ?, SourceFile = ?, ImportedAt = ? WHERE AFID = ? AND ResultKey = ?"));
    RecordReader reader(file, mapping);
    int index = 0;
    for (const CsvReader::Row& row : file.Rows) {
        if (IsBlank(row.Cells))
            continue;
        const auto read = reader.Read(row, ++index);
        if (const QString* problem = std::get_if<QString>(&read)) {
            outcome.Error =
                QStringLiteral("%1\r\n読込みをここで止めました。それより前の %2 件は読み込まれています。")
                    .arg(*problem)
                    .arg(outcome.Added + outcome.Updated + outcome.Unchanged);
            break;
        }
        const Result& result = std::get<Result>(read);
        const QVariant sales =
            result.Sales ? QVariant(qint64(*result.Sales)) : QVariant(QMetaType(QMetaType::LongLong));
        const QVariant serviceId =
            result.ServiceId.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(result.ServiceId);
        StoreDb::Execute(find, {afid, result.Key});
        if (!find.next()) {
            find.finish();
            StoreDb::Execute(insert, {afid, result.Key, result.Date, result.Month, result.Name, sales,
                                      qint64(result.Reward), mapping.Currency, result.Status, serviceId,
                                      file.FileName, importedAt});
            ++outcome.Added;
            continue;
        }
        const QVariant storedSales = find.value(3);
        const bool sameSales =
            storedSales.isNull() ? !result.Sales : result.Sales && storedSales.toLongLong() == *result.Sales;
        const bool same =
            find.value(0).toString() == result.Date && find.value(1).toString() == result.Month &&
            find.value(2).toString() == result.Name && sameSales &&
            find.value(4).toLongLong() == result.Reward && find.value(5).toString() == mapping.Currency &&
            find.value(6).toString() == result.Status && find.value(7).toString() == result.ServiceId;
        find.finish();
        if (same) {
            ++outcome.Unchanged;
            continue;
        }
        StoreDb::Execute(update, {result.Date, result.Month, result.Name, sales, qint64(result.Reward),
                                  mapping.Currency, result.Status, serviceId, file.FileName, importedAt, afid,
                                  result.Key});
        ++outcome.Updated;
    }
    // Only a file read to its end counts as imported, so a stopped one is not asked about again.
    if (!outcome.Error) {
        store.Run(
            QStringLiteral(
                "INSERT INTO TServiceFileMaster (AFID, FileHash, FileName, ImportedAt, Records) "
                "VALUES (?, ?, ?, ?, ?) ON CONFLICT (AFID, FileHash) DO UPDATE SET "
                "FileName = excluded.FileName, ImportedAt = excluded.ImportedAt, Records = excluded.Records"),
            {afid, QString::fromLatin1(file.Sha256), file.FileName, importedAt, index});
    }
    transaction.Commit();
    return outcome;
}

} // namespace ServiceResultImport
