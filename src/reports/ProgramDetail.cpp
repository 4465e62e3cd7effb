/*
 * ForRow follows a clicked row to the ProID in the grid's last column, then to the program's
 * record and on to its description file. A file that cannot be read still leaves the category and
 * date lines in Text.
 */
#include "reports/ProgramDetail.h"

#include "store/DescriptionFiles.h"
#include "store/StoreDb.h"
#include "store/StoreValue.h"

namespace ProgramDetail {

Detail ForRow(StoreDb& store, const QString& programFolder, const ReportGrid& grid, int row) {
    Detail detail;
    if (grid.RowCount() < 2 || row <= 0 || row >= grid.RowCount() || !grid.HasProgramKeyColumn())
        return detail;
    const QString proId = grid.Text(row, grid.ColumnCount() - 1);
    // The field helper below reads by position, so 5 and 6 are ADID and ProID only while this
    // column order holds.
    QSqlQuery program = store.Run(QStringLiteral("SELECT CateName, ADName, StartDate, EndDate, ContractDate, "
                                                 "ADID, ProID FROM QProgramMaster WHERE ProID = ?"),
                                  {proId});
    if (!program.next())
        return detail;
    const auto field = [&program](int index) { return StoreValue::TextOrEmpty(program.value(index)); };
    const QString space = QStringLiteral("　");
    const QString lineEnd = QStringLiteral("\r\n");
    detail.Text = QStringLiteral("[カテゴリ]") + field(0) + space + QStringLiteral("[会社名]") + field(1) +
                  lineEnd + QStringLiteral("[開始日]") + field(2) + space + QStringLiteral("[終了日]") +
                  field(3) + space + QStringLiteral("[契約日]") + field(4) + lineEnd;

    const DescriptionFiles::Lines lines = DescriptionFiles::Read(programFolder, field(5), field(6));
    detail.ReadError = lines.Error;
    // For a file of one line mid(1) is empty, so Url is filled and Text keeps just its two heading
    // lines.
    if (!lines.Items.isEmpty()) {
        detail.Url = lines.Items.first();
        detail.Text += lines.Items.mid(1).join(QString());
    }
    return detail;
}

bool IsOpenableUrl(const QString& text) {
    return text.startsWith(QStringLiteral("http"), Qt::CaseSensitive);
}

} // namespace ProgramDetail
