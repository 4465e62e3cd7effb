/*
 * Builds the particulars of one clicked program row in three steps: the key comes from the grid,
 * the program's record from the store, and the description through DescriptionFiles.
 */
#include "reports/GridProgramDetail.h"

#include "store/DescriptionFiles.h"
#include "store/SqliteStatement.h"

namespace GridProgramDetail {

Detail ForRow(StoreDb& store, const QString& programFolder, const ReportGrid& grid, int row) {
    Detail detail;
    // Row 0 is the header, so a grid needs two rows before a click can name a program.
    if (grid.RowCount() < 2 || row <= 0 || row >= grid.RowCount() || !grid.HasProgramKeyColumn())
        return detail;
    // The views by program keep ProID in their last column.
    const QString proId = grid.Text(row, grid.ColumnCount() - 1);
    SqliteStatement program(SqliteHandle(store), "SELECT CateName, ADName, StartDate, EndDate, ContractDate, "
                                                 "ADID, ProID FROM QProgramMaster WHERE ProID = ?");
    program.Bind(1, proId);
    if (!program.Next())
        return detail;
    const auto field = [&program](int index) { return program.Text(index); };
    const QString space = QStringLiteral("　");
    const QString lineEnd = QStringLiteral("\r\n");
    detail.Text = QStringLiteral("[カテゴリ]") + field(0) + space + QStringLiteral("[会社名]") + field(1) +
                  lineEnd + QStringLiteral("[開始日]") + field(2) + space + QStringLiteral("[終了日]") +
                  field(3) + space + QStringLiteral("[契約日]") + field(4) + lineEnd;

    // ADID and ProID (fields 5 and 6) find the description. Its text follows the store's lines,
    // which stay in place even when a Message comes back.
    const DescriptionFiles::Description description =
        DescriptionFiles::ReadDescription(programFolder, field(5), field(6));
    detail.Message = description.Message;
    detail.Url = description.Url;
    detail.Text += description.Text;
    return detail;
}

} // namespace GridProgramDetail
