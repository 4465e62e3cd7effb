#pragma once

#include "import/CsvReader.h"
#include "import/ImportLog.h"
#include "import/ReportImporter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class StoreDb;

// The import with its entry in the import log: the changes it makes to the designed tables are
// recorded on the store's connection as an undo record (store/UndoRecorder), kept in the log row
// written in the same transaction as the import, so that the import can be taken back whole.
class RecordedImport {
public:
    using Clock = std::function<QDateTime()>;

    struct Source {
        QString FileName;
        QString FileHash;
        QString Origin = ImportLog::WindowOrigin();
    };

    RecordedImport(StoreDb& store, QString programFolder, int keptUndoData, Clock clock = {});

    ReportImporter::Result Run(const QString& reportDate, const Source& source, ReportRecords& records,
                               const ReportImporter::Progress& progress = {});
    ReportImporter::Result Run(const QString& reportDate, const Source& source,
                               const QList<CsvReader::Row>& records,
                               const ReportImporter::Progress& progress = {});
    // The size in bytes of the undo data that the last run kept.
    qsizetype LastUndoDataSize() const { return UndoDataSize; }

    static QString TimeText(const QDateTime& time);

private:
    StoreDb& Store;
    QString AppFolder;
    int KeptUndoData;
    Clock Now;
    qsizetype UndoDataSize = 0;
};
