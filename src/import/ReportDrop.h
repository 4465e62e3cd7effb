#pragma once

#include <QString>
#include <QStringList>

// A report file handed to the import window: accepted by its name and header and copied byte
// for byte to dl.csv, or refused with the message the user sees. A refusal leaves dl.csv as
// it was.
namespace ReportDrop {

enum class Outcome { NoFile, Accepted, NotCsv, WrongFormat, BadBytes, CannotRead, CannotCopy };

struct Result {
    Outcome Kind = Outcome::NoFile;
    QString Path; // the accepted path, trimmed
    QString Text; // the refusal message
    QString Title;
};

// Only the first file of the list is considered.
Result Accept(const QStringList& droppedPaths, const QString& programFolder);

} // namespace ReportDrop
