#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Comma-separated values with double-quoted fields (RFC 4180): a quoted field may hold
// commas, line breaks and doubled quotes. Lines may end in CR LF, LF or CR. Another separator
// (a tab, a semicolon) reads the same way.
namespace CsvReader {

struct Row {
    QStringList Cells;
    int Line = 0; // the line of the text on which the row begins, from 1
};

struct Table {
    QList<Row> Rows;
    std::optional<QString> Message; // why the text could not be read to its end
};

// Blank lines give no row. Spaces around a quoted field are not part of it. An empty field is
// an empty text, never a null one.
Table Parse(const QString& text, QChar separator = u',');

} // namespace CsvReader
