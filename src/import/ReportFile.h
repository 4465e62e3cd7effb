#pragma once

#include "import/CsvReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A report file read into its header and records, the cells as written without their quotes.
struct ReportRows {
    QStringList Header;
    QList<CsvReader::Row> Records;

    void Clear() {
        Header.clear();
        Records.clear();
    }
};

namespace ReportFile {

struct Loaded {
    ReportRows Rows;
    std::optional<QString> Message; // names the file and the reason
};

// Reads a code page 932 report file whole (ReportReader reads one record at a time); bytes that do
// not decode are an error, never replaced. Lines that hold only spaces and commas give no record.
Loaded Load(const QString& path);
// The same from a file's text already decoded; path names the file in the error.
Loaded FromDecoded(const QString& text, const QString& path);
ReportRows FromText(const QString& text, std::optional<QString>* error = nullptr);

} // namespace ReportFile
