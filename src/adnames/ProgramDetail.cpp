/*
 * Joins a program's stored row with its description file into one value for display. Load reads
 * the store first, because the row supplies the ADID that, together with the ProID, locates the
 * file.
 */
#include "adnames/ProgramDetail.h"

#include "store/DescriptionFiles.h"

std::array<QString, ProgramDetail::RowCount> ProgramDetail::Labels() {
    return {QStringLiteral("カテゴリ"), QStringLiteral("広告主"),     QStringLiteral("広告名"),
            QStringLiteral("契約日"),   QStringLiteral("開始年月日"), QStringLiteral("終了年月日")};
}

std::array<QString, ProgramDetail::RowCount> ProgramDetail::Values() const {
    // Matches Labels position by position, for example index 3 is 契約日 and ContractDate, so
    // reordering one list means reordering the other.
    return {Row.CateName, Row.ADName, Row.ProName, Row.ContractDate, Row.StartDate, Row.EndDate};
}

std::optional<ProgramDetail> ProgramDetail::Load(StoreDb& store, const QString& programFolder,
                                                 const QString& proId) {
    std::optional<ProgramRow> row = ProgramRecords::Find(store, proId);
    if (!row)
        return std::nullopt;
    ProgramDetail detail;
    detail.Row = *row;
    const DescriptionFiles::Description description =
        DescriptionFiles::ReadDescription(programFolder, row->ADID, row->ProID);
    detail.Message = description.Message;
    detail.Url = description.Url;
    detail.Comment = description.Text;
    return detail;
}
