#include "import/CsvStream.h"

CsvStream::CsvStream(Source source, QChar separator) : Pull(std::move(source)), Separator(separator) {}

CsvStream::CsvStream(const QString& text, QChar separator) : Ended(true), Text(text), Separator(separator) {}

bool CsvStream::More(qsizetype at) {
    while (at >= Text.size()) {
        if (Ended || !Pull || !Pull(Text)) {
            Ended = true;
            return false;
        }
    }
    return true;
}

// Drops the rows already read, now and then, so that the text held stays about a piece.
void CsvStream::Compact() {
    if (Ended || Pos < 32 * 1024)
        return;
    Text.remove(0, Pos);
    Pos = 0;
}

bool CsvStream::Next(CsvReader::Row& row) {
    if (Problem)
        return false;
    Compact();
    for (;;) {
        if (!HasAt(Pos))
            return false;
        if (!AtLineEnd())
            break;
        SkipLineEnd();
    }
    const int rowLine = Line;
    row.Line = rowLine;
    row.Cells.clear();
    // Rows mostly have as many cells as the one before.
    row.Cells.reserve(LastWidth);
    for (;;) {
        // Empty, not null: Qt's SQL would bind a null string as NULL.
        QString cell = QStringLiteral("");
        if (!ReadField(cell)) {
            Problem = QStringLiteral("%1行目の引用符が閉じられていません。").arg(rowLine);
            return false;
        }
        row.Cells.append(std::move(cell));
        if (HasAt(Pos) && Text.at(Pos) == Separator) {
            ++Pos;
            continue;
        }
        break;
    }
    SkipLineEnd();
    LastWidth = row.Cells.size();
    return true;
}

void CsvStream::SkipLineEnd() {
    if (!HasAt(Pos))
        return;
    if (Text.at(Pos) == u'\r') {
        ++Pos;
        if (HasAt(Pos) && Text.at(Pos) == u'\n')
            ++Pos;
    } else if (Text.at(Pos) == u'\n') {
        ++Pos;
    }
    ++Line;
}

qsizetype CsvStream::SkipSpaces(qsizetype from) {
    while (HasAt(from) && Text.at(from) == u' ' && Separator != u' ')
        ++from;
    return from;
}

bool CsvStream::AtFieldEnd(qsizetype at) const {
    const QChar c = Text.at(at);
    return c == Separator || c == u'\r' || c == u'\n';
}

// The text from Pos to the next separator or line end, taken whole rather than by character.
void CsvStream::AppendRest(QString& cell) {
    const qsizetype start = Pos;
    while (HasAt(Pos) && !AtFieldEnd(Pos))
        ++Pos;
    if (Pos == start)
        return;
    // Most cells are this one run: made at its size rather than grown.
    if (cell.isEmpty())
        cell = QString(Text.constData() + start, Pos - start);
    else
        cell.append(Text.constData() + start, Pos - start);
}

// Leaves Pos on the comma or line end after the field; false for a quote never closed.
bool CsvStream::ReadField(QString& cell) {
    const qsizetype start = SkipSpaces(Pos);
    if (HasAt(start) && Text.at(start) == u'"')
        return ReadQuoted(start + 1, cell);
    AppendRest(cell);
    return true;
}

bool CsvStream::ReadQuoted(qsizetype from, QString& cell) {
    Pos = from;
    for (;;) {
        const qsizetype start = Pos;
        while (HasAt(Pos) && Text.at(Pos) != u'"') {
            const QChar c = Text.at(Pos++);
            if (c == u'\n' || (c == u'\r' && (!HasAt(Pos) || Text.at(Pos) != u'\n')))
                ++Line;
        }
        if (Pos > start)
            cell.append(Text.constData() + start, Pos - start);
        if (!HasAt(Pos))
            return false;
        ++Pos; // the quote
        if (HasAt(Pos) && Text.at(Pos) == u'"') {
            cell.append(u'"');
            ++Pos;
            continue;
        }
        break;
    }
    // Text between the closing quote and the next comma is kept, as lenient readers do.
    Pos = SkipSpaces(Pos);
    AppendRest(cell);
    return true;
}
