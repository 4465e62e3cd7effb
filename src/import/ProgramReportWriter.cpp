#include "import/ProgramReportWriter.h"

#include "import/A8ReportFormat.h"
#include "store/StoreDb.h"

#include <QHash>
#include <optional>

using A8ReportFormat::Cell;
using A8ReportFormat::Column;

namespace {

struct Row {
    QString EndDate;
    std::optional<QString> EndChanged;
    std::optional<QString> State; // none while the row is as the upgrade began it
    std::optional<QString> StateBefore;
    std::optional<QString> StateChanged;
    bool Listed = false;
    std::optional<QString> LastListed;
};

std::optional<QString> Optional(const SqliteStatement& statement, int column) {
    if (statement.IsNull(column))
        return std::nullopt;
    return statement.Text(column);
}

SqliteStatement& BindOptional(SqliteStatement& statement, int index, const std::optional<QString>& value) {
    return value ? statement.Bind(index, *value) : statement.BindNull(index);
}

} // namespace

ProgramReportWriter::ProgramReportWriter(StoreDb& store, QString reportDate)
    : ReportDate(std::move(reportDate)), Db(SqliteHandle(store)) {}

void ProgramReportWriter::Note(const QStringList& values) {
    const QString proId = Cell(values, Column::ProgramId);
    if (Noted.contains(proId))
        return;
    Noted.insert(proId);
    Programs.push_back({proId, Cell(values, Column::EndDate), Cell(values, Column::State)});
}

void ProgramReportWriter::Finish() {
    const std::optional<QString> newestBefore =
        SqliteStatement(Db, "SELECT MAX(ReportDate) FROM TReportDateMaster").FirstText();
    // A report as new as the newest counted one says which programs the newest report lists.
    const bool isNewest = !newestBefore || ReportDate >= *newestBefore;

    QHash<QString, Row> rows;
    SqliteStatement read(Db, "SELECT ProID, EndDate, EndChanged, State, StateBefore, StateChanged, Listed, "
                             "LastListed FROM TProgramReportMaster");
    while (read.Next()) {
        rows.insert(read.Text(0),
                    {read.Text(1), Optional(read, 2), Optional(read, 3), Optional(read, 4), Optional(read, 5),
                     read.Text(6) == QStringLiteral("1"), Optional(read, 7)});
    }

    SqliteStatement insert(
        Db, "INSERT INTO TProgramReportMaster (ProID, EndDate, EndChanged, State, StateBefore, "
            "StateChanged, Listed, LastListed) VALUES (?, ?, ?, ?, NULL, ?, ?, ?)");
    SqliteStatement update(Db,
                           "UPDATE TProgramReportMaster SET EndDate = ?, EndChanged = ?, State = ?, "
                           "StateBefore = ?, StateChanged = ?, Listed = ?, LastListed = ? WHERE ProID = ?");
    const auto write = [&](const QString& proId, const Row& row) {
        update.Bind(1, row.EndDate);
        BindOptional(update, 2, row.EndChanged);
        BindOptional(update, 3, row.State);
        BindOptional(update, 4, row.StateBefore);
        BindOptional(update, 5, row.StateChanged);
        update.Bind(6, std::int64_t{row.Listed ? 1 : 0});
        BindOptional(update, 7, row.LastListed).Bind(8, proId).Execute();
    };

    for (const Listed& program : Programs) {
        const auto found = rows.find(program.ProID);
        if (found == rows.end()) {
            insert.Bind(1, program.ProID).Bind(2, program.EndDate).Bind(3, ReportDate).Bind(4, program.State);
            insert.Bind(5, ReportDate).Bind(6, std::int64_t{isNewest ? 1 : 0});
            (isNewest ? insert.BindNull(7) : insert.Bind(7, ReportDate)).Execute();
            continue;
        }
        Row row = *found;
        // An older report than the newest that listed the program says nothing new of it.
        if (!isNewest && (row.Listed || (row.LastListed && *row.LastListed > ReportDate)))
            continue;
        if (isNewest && row.Listed && row.EndDate == program.EndDate && row.State == program.State)
            continue;
        if (row.EndDate != program.EndDate) {
            row.EndDate = program.EndDate;
            row.EndChanged = ReportDate;
        }
        // The first 状態 of a row the upgrade began is no change.
        if (row.State && *row.State != program.State) {
            row.StateBefore = row.State;
            row.StateChanged = ReportDate;
        }
        row.State = program.State;
        row.Listed = isNewest;
        row.LastListed = isNewest ? std::nullopt : std::optional<QString>(ReportDate);
        write(program.ProID, row);
    }

    if (isNewest) {
        // The programs the newest report listed until now and this one does not: last listed by the
        // report before this one.
        const std::optional<QString> previous =
            SqliteStatement(Db, "SELECT MAX(ReportDate) FROM TReportDateMaster WHERE ReportDate < ?")
                .Bind(1, ReportDate)
                .FirstText();
        for (auto row = rows.begin(); row != rows.end(); ++row) {
            if (!row->Listed || Noted.contains(row.key()))
                continue;
            row->Listed = false;
            row->LastListed = previous;
            write(row.key(), *row);
        }
    }
    SqliteStatement count(Db, "INSERT OR IGNORE INTO TReportDateMaster (ReportDate) VALUES (?)");
    count.Bind(1, ReportDate).Execute();
}
