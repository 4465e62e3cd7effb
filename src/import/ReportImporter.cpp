/*
 * Checks a report's records one by one and writes them through ReportWriter, all inside a single
 * transaction. A record passes FindBadCell and then AddDescription before AddRecord writes its
 * rows, so the first bad record ends the loop without rows of its own. What went in before it is
 * still summed and committed, and the outcome is Stopped. A StoreError on the way skips the
 * commit, and the outcome is Failed with no record counted.
 */
#include "import/ReportImporter.h"

#include "import/A8ReportFormat.h"
#include "import/MonthRule.h"
#include "import/ProgramReportWriter.h"
#include "import/ReportCells.h"
#include "import/ReportWriter.h"
#include "store/KeptSums.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QDate>

using A8ReportFormat::Cell;
using A8ReportFormat::Column;

namespace {

QString RecordPlace(int line, int index) {
    return QStringLiteral("%1行目（%2件目）").arg(line).arg(index);
}

QString KeptText(int imported) {
    return QStringLiteral("それより前の %1 件は読み込まれています。").arg(imported);
}

// Checks what the store cannot take before anything of the record is written.
std::optional<QString> FindBadCell(const QStringList& values, ReportWriter::Figures& figures) {
    for (const Column column : {Column::AdId, Column::ProgramId}) {
        if (Cell(values, column).isEmpty())
            return QStringLiteral("%1列目「%2」が空です。")
                .arg(column)
                .arg(A8ReportFormat::ColumnName(column));
    }
    // Columns count from 1 and cells from 0: column 11 is values.at(10) and goes to
    // figures.Values[0], column 19 is values.at(18) and goes to Values[8]. The row must therefore
    // hold at least 19 cells.
    for (int column = A8ReportFormat::FirstFigureColumn; column <= A8ReportFormat::LastWholeNumberColumn;
         ++column) {
        const QString text = values.at(column - 1);
        const auto number = ReportCells::ParseWholeNumber(text);
        if (!number) {
            return QStringLiteral("%1列目「%2」の値「%3」が整数として読めません。")
                .arg(column)
                .arg(A8ReportFormat::ColumnName(column), text);
        }
        figures.Values[column - A8ReportFormat::FirstFigureColumn] = *number;
    }
    return std::nullopt;
}

} // namespace

ReportImporter::ReportImporter(StoreDb& store, QString programFolder)
    : Store(store), AppFolder(std::move(programFolder)) {}

QString ReportImporter::StatusText(int index, int count, const QString& programName) {
    return QStringLiteral("[%1 / %2] %3").arg(index).arg(count).arg(programName);
}

QString ReportImporter::CompletionText() {
    return QStringLiteral("読込みが完了しました。\r\nこの画面を閉じて【売上表を表示】を確認ください。");
}

ReportImporter::Result ReportImporter::Run(const QString& reportDate, const QList<CsvReader::Row>& records,
                                           const Progress& progress) {
    ReportRecordList list(records);
    return Run(reportDate, list, progress);
}

ReportImporter::Result ReportImporter::Run(const QString& reportDate, ReportRecords& records,
                                           const Progress& progress) {
    Result result;
    // Checked before the periods are derived and the transaction opens; 2024/02/30 has the right
    // form but is refused as no date.
    if (!QDate::fromString(reportDate, QStringLiteral("yyyy/MM/dd")).isValid()) {
        result.Kind = Outcome::Failed;
        result.Message = QStringLiteral("レポート最終更新日「%1」が日付ではありません。").arg(reportDate);
        return result;
    }
    const MonthRule::Periods periods = MonthRule::ForReportMonth(MonthRule::ReportMonth(reportDate));
    const int count = records.Count();
    try {
        StoreTransaction transaction(Store);
        ReportWriter writer(Store, AppFolder, reportDate, periods);
        writer.AddPeriods();
        writer.ReadEarliestPeriod();
        KeptSums sums(Store, reportDate, {periods.ReportMonth, periods.PreviousMonth}, periods.MonthBefore);
        ProgramReportWriter reported(Store, reportDate);
        // Each record is checked, gets its new program's description file, then its rows; the first
        // that cannot be imported ends the loop with the records before it written.
        std::optional<QString> problem;
        CsvReader::Row record;
        QStringList values;
        while (records.Next(record)) {
            values = ReportCells::CleanRecord(record.Cells);
            ReportWriter::Figures figures;
            problem = FindBadCell(values, figures);
            if (!problem)
                problem = writer.AddDescription(values);
            // Told for a record with a problem too, so the status stays on the one that stopped
            // the import: after 4 imported of 10, [5 / 10].
            if (progress)
                progress(StatusText(result.Imported + 1, count, Cell(values, Column::ProgramName)));
            if (problem)
                break;
            writer.AddRecord(values, figures);
            reported.Note(values);
            ++result.Imported;
        }
        // Next gives false both at the end and at a read error, and Problem tells them apart;
        // after a bad record the loop broke off, so it is not asked.
        const std::optional<QString> unread = problem ? std::nullopt : records.Problem();
        // The files go to the disk while the sums and the log are written.
        writer.StartMakingFilesDurable();
        writer.RememberIds();
        sums.Finish();
        // Only a report read to its end says what each program is now.
        if (!problem && !unread)
            reported.Finish();
        // Runs for a stopped import too, with 0 when the first record was bad.
        if (OnCommit)
            OnCommit(result.Imported);
        // Waited for ahead of the commit, so that no committed program lacks its file on the disk.
        writer.MakeFilesDurable();
        transaction.Commit();
        if (problem) {
            // record and values still hold the row that broke the loop, and Imported does not
            // count it, hence the + 1.
            result.Kind = Outcome::Stopped;
            result.Message =
                QStringLiteral("%1のデータを読み込めないため、読込みを中止しました。\r\n"
                               "プログラム：%2（%3）\r\n%4\r\n%5")
                    .arg(RecordPlace(record.Line, result.Imported + 1), Cell(values, Column::ProgramName),
                         Cell(values, Column::ProgramId), *problem, KeptText(result.Imported));
        } else if (unread) {
            result.Kind = Outcome::Stopped;
            result.Message = QStringLiteral("%1\r\n%2").arg(*unread, KeptText(result.Imported));
        }
    } catch (const StoreError& error) {
        result.Kind = Outcome::Failed;
        result.Imported = 0;
        result.Message = QStringLiteral("データを保管できないため、今回の読込みは取り消しました。\r\n%1")
                             .arg(error.Message());
    }
    return result;
}
