#include "import/ProgramReportWriter.h"

#include "import/A8ReportFormat.h"
#include "store/StoreDb.h"

#include <QHash>
#include <optional>

using A8ReportFormat::Cell;
using A8ReportFormat::Column;

namespace {

// What the comparison with a report needs of a program's row; the rest is worked out in the
// update itself.
struct Row {
    QString EndDate;
    std::optional<QString> State; // none while the row is as the upgrade began it
    bool Listed = false;
    std::optional<QString> LastListed;
};

std::optional<QString> Optional(const SqliteStatement& statement, int column) {
    if (statement.IsNull(column))
        return std::nullopt;
    return statement.Text(column);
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
    SqliteStatement read(Db, "SELECT ProID, EndDate, State, Listed, LastListed FROM TProgramReportMaster");
    while (read.Next())
        rows.insert(read.Text(0), {read.Text(1), Optional(read, 2), read.Integer(3) == 1, Optional(read, 4)});

    SqliteStatement insert(
        Db, "INSERT INTO TProgramReportMaster (ProID, EndDate, EndChanged, State, StateBefore, "
            "StateChanged, Listed, LastListed) VALUES (?1, ?2, ?4, ?3, NULL, ?4, ?5, ?6)");
    // Every right-hand side reads the row as it was. The first 状態 of a row the upgrade began is
    // no change.
    SqliteStatement update(
        Db,
        "UPDATE TProgramReportMaster SET EndChanged = CASE WHEN EndDate = ?2 THEN EndChanged ELSE ?4 END, "
        "EndDate = ?2, StateBefore = CASE WHEN State IS NULL OR State = ?3 THEN StateBefore ELSE State END, "
        "StateChanged = CASE WHEN State IS NULL OR State = ?3 THEN StateChanged ELSE ?4 END, State = ?3, "
        "Listed = ?5, LastListed = ?6 WHERE ProID = ?1");
    const auto bind = [this, isNewest](SqliteStatement& statement,
                                       const Listed& program) -> SqliteStatement& {
        statement.Bind(1, program.ProID).Bind(2, program.EndDate).Bind(3, program.State).Bind(4, ReportDate);
        statement.Bind(5, std::int64_t{isNewest ? 1 : 0});
        return isNewest ? statement.BindNull(6) : statement.Bind(6, ReportDate);
    };

    for (const Listed& program : Programs) {
        const auto found = rows.find(program.ProID);
        if (found == rows.end()) {
            bind(insert, program).Execute();
            continue;
        }
        const Row& row = *found;
        // An older report than the newest that listed the program says nothing new of it.
        if (!isNewest && (row.Listed || (row.LastListed && *row.LastListed > ReportDate)))
            continue;
        if (isNewest && row.Listed && row.EndDate == program.EndDate && row.State == program.State)
            continue;
        bind(update, program).Execute();
    }

    if (isNewest) {
        // The programs the newest report listed until now and this one does not: last listed by the
        // report before this one.
        const std::optional<QString> previous =
            SqliteStatement(Db, "SELECT MAX(ReportDate) FROM TReportDateMaster WHERE ReportDate < ?")
                .Bind(1, ReportDate)
                .FirstText();
        SqliteStatement missing(Db,
                                "UPDATE TProgramReportMaster SET Listed = 0, LastListed = ? WHERE ProID = ?");
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            if (!row->Listed || Noted.contains(row.key()))
                continue;
            (previous ? missing.Bind(1, *previous) : missing.BindNull(1)).Bind(2, row.key()).Execute();
        }
    }
    SqliteStatement count(Db, "INSERT OR IGNORE INTO TReportDateMaster (ReportDate) VALUES (?)");
    count.Bind(1, ReportDate).Execute();
}
