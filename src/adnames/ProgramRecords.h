#pragma once

#include <QList>
#include <QString>
#include <optional>

class StoreDb;

// One row of QProgramMaster; a Null field reads as empty text.
struct ProgramRow {
    QString ProID;
    QString ProName;
    qint64 CateID = 0;
    QString CateName;
    QString ADID;
    QString ADName;
    QString StartDate;
    QString EndDate;
    QString ContractDate;
};

// The programs as the ad-name window reads and renames them. Failures throw StoreError.
namespace ProgramRecords {

// In the order of the program tree: by CateID, then ADID.
QList<ProgramRow> ReadAll(StoreDb& store);
std::optional<ProgramRow> Find(StoreDb& store, const QString& proId);
// Changes only ProName; false when no program has that ProID.
bool StoreName(StoreDb& store, const QString& proId, const QString& name);

} // namespace ProgramRecords
