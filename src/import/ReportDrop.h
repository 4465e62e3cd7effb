#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A report file handed to the import window: accepted by its name and header and copied byte
// for byte to dl.csv, or refused with the message the user sees. A refusal leaves dl.csv as
// it was. dl.csv is read back within the same run only, so it is replaced whole (written beside
// and renamed) but not synced to the disk: after a power cut the report is dropped again.
// The file is read once, a piece at a time and never whole: each piece is decoded (to refuse a
// byte that does not decode), hashed, counted and copied.
namespace ReportDrop {

enum class Outcome { NoFile, Accepted, NotCsv, WrongFormat, BadBytes, CannotRead, TooLarge, CannotCopy };

// Far above any real report (a year of a large account is a few megabytes, a report of 100,000
// programs about fifty).
constexpr qint64 MaxReportBytes = 256LL * 1024 * 1024;

struct Result {
    Outcome Kind = Outcome::NoFile;
    QString Path;     // the accepted path, trimmed
    QString FileHash; // SHA-256 of the accepted file's bytes, in hex
    int Records = 0;  // the records after the header, as the import will read them
    // Why the import cannot read the accepted file to its end (a quote never closed), if so.
    std::optional<QString> ReadError;
    QString Message; // the refusal
    QString Title;
};

// Only the first file of the list is considered.
Result Accept(const QStringList& droppedPaths, const QString& programFolder);

} // namespace ReportDrop
