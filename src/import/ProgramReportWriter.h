#pragma once

#include "store/SqliteStatement.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class StoreDb;

// What one completed report says about each program it lists: its 終了日 and 状態 texts with the
// report date on which each took its value, and whether the newest report lists the program or
// which report last did (TProgramReportMaster); and the report's date among the counted reports
// (TReportDateMaster). It writes inside the import's transaction, so the import's undo takes it
// back, and only the rows that change: a day's report mostly says what the one before said. A
// report older than the newest that listed a program leaves that program's row as it is.
class ProgramReportWriter {
public:
    ProgramReportWriter(StoreDb& store, QString reportDate);

    // Each cleaned record in file order; a program named twice keeps what its first record says.
    void Note(const QStringList& values);
    // Once every record went in: writes what the notes say and counts the report. A stopped import
    // never calls it, so its notes are written nowhere. Throws StoreError.
    void Finish();

private:
    struct Listed {
        QString ProID;
        QString EndDate;
        QString State;
    };

    QString ReportDate;
    sqlite3* Db;
    QSet<QString> Noted;
    std::vector<Listed> Programs;
};
