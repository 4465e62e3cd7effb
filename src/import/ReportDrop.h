#pragma once

#include <QString>
#include <QStringList>

// A report file handed to the import window: accepted by its name and header and copied byte
// for byte to dl.csv, or refused with the message the user sees. A refusal leaves dl.csv as
// it was. dl.csv is read back within the same run only, so it is replaced whole (written beside
// and renamed) but not synced to the disk: after a power cut the report is dropped again.
namespace ReportDrop {

enum class Outcome { NoFile, Accepted, NotCsv, WrongFormat, BadBytes, CannotRead, TooLarge, CannotCopy };

// Far above any real report (a year of a large account is a few megabytes), and small enough that
// the file and its text fit in memory together.
constexpr qint64 MaxReportBytes = 256LL * 1024 * 1024;

struct Result {
    Outcome Kind = Outcome::NoFile;
    QString Path;       // the accepted path, trimmed
    QString ReportText; // the accepted file, decoded, as dl.csv now holds it
    QString FileHash;   // SHA-256 of the accepted file's bytes, in hex
    QString Text;       // the refusal message
    QString Title;
};

// Only the first file of the list is considered.
Result Accept(const QStringList& droppedPaths, const QString& programFolder);

} // namespace ReportDrop
