#include "import/ProgramReportWriter.h"

#include "import/A8ReportFormat.h"
#include "store/StoreDb.h"

using A8ReportFormat::Cell;
using A8ReportFormat::Column;

ProgramReportWriter::ProgramReportWriter(StoreDb& store, QString reportDate)
    : ReportDate(std::move(reportDate)),
      // Every right-hand side reads the row as it was; a row that began at the upgrade has no 状態
      // yet, so its first 状態 is no change.
      Save(
          SqliteHandle(store),
          "INSERT INTO TProgramReportMaster (ProID, EndDate, EndChanged, State, StateBefore, StateChanged, "
          "LastListed) VALUES (?1, ?2, ?3, ?4, NULL, ?3, ?3) ON CONFLICT (ProID) DO UPDATE SET "
          "EndChanged = CASE WHEN EndDate IS excluded.EndDate THEN EndChanged ELSE excluded.LastListed END, "
          "EndDate = excluded.EndDate, "
          "StateBefore = CASE WHEN State IS NULL OR State IS excluded.State THEN StateBefore ELSE State END, "
          "StateChanged = CASE WHEN State IS NULL OR State IS excluded.State THEN StateChanged "
          "ELSE excluded.LastListed END, "
          "State = excluded.State, LastListed = excluded.LastListed "
          "WHERE LastListed IS NULL OR LastListed <= excluded.LastListed"),
      Count(SqliteHandle(store), "INSERT OR IGNORE INTO TReportDateMaster (ReportDate) VALUES (?)") {}

void ProgramReportWriter::Note(const QStringList& values) {
    const QString proId = Cell(values, Column::ProgramId);
    if (Noted.contains(proId))
        return;
    Noted.insert(proId);
    Programs.push_back({proId, Cell(values, Column::EndDate), Cell(values, Column::State)});
}

void ProgramReportWriter::Finish() {
    for (const Listed& program : Programs)
        Save.Bind(1, program.ProID)
            .Bind(2, program.EndDate)
            .Bind(3, ReportDate)
            .Bind(4, program.State)
            .Execute();
    Count.Bind(1, ReportDate).Execute();
}
