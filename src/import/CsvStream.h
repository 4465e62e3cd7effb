#pragma once

#include "import/CsvReader.h"

#include <QString>
#include <functional>
#include <optional>

// The reader of CsvReader row by row over text that comes in pieces, so that a file is never
// held whole: a quoted field, a line end (CR LF) or a doubled quote cut between two pieces reads as
// if the text were one.
class CsvStream {
public:
    // Appends more of the text; false at its end (nothing appended).
    using Source = std::function<bool(QString& more)>;

    explicit CsvStream(Source source, QChar separator = u',');
    // Over a text held whole.
    explicit CsvStream(const QString& text, QChar separator = u',');

    // The next row; false at the end of the text or where it cannot be read (Error() says why).
    bool Next(CsvReader::Row& row);
    const std::optional<QString>& Error() const { return Problem; }

private:
    bool HasAt(qsizetype at) { return at < Text.size() || More(at); }
    bool More(qsizetype at);
    void Compact();
    bool AtLineEnd() const { return Text.at(Pos) == u'\r' || Text.at(Pos) == u'\n'; }
    void SkipLineEnd();
    qsizetype SkipSpaces(qsizetype from);
    bool AtFieldEnd(qsizetype at) const;
    void AppendRest(QString& cell);
    bool ReadField(QString& cell);
    bool ReadQuoted(qsizetype from, QString& cell);

    Source Pull;
    bool Ended = false;
    QString Text; // the text from the start of the current row on, and what was read beyond it
    const QChar Separator;
    qsizetype Pos = 0;
    int Line = 1;
    qsizetype LastWidth = 0;
    std::optional<QString> Problem;
};
