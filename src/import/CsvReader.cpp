#include "import/CsvReader.h"

namespace CsvReader {

namespace {

class Parser {
public:
    Parser(const QString& text, QChar separator) : Text(text), Separator(separator) {}

    Table Run() {
        Table table;
        while (Pos < Text.size()) {
            const int rowLine = Line;
            if (AtLineEnd()) {
                SkipLineEnd();
                continue;
            }
            Row row;
            row.Line = rowLine;
            // Rows mostly have as many cells as the one before.
            row.Cells.reserve(LastWidth);
            for (;;) {
                // Empty, not null: Qt's SQL would bind a null string as NULL.
                QString cell = QStringLiteral("");
                if (!ReadField(cell)) {
                    table.Error = QStringLiteral("%1行目の引用符が閉じられていません。").arg(rowLine);
                    return table;
                }
                row.Cells.append(std::move(cell));
                if (Pos < Text.size() && Text.at(Pos) == Separator) {
                    ++Pos;
                    continue;
                }
                break;
            }
            SkipLineEnd();
            LastWidth = row.Cells.size();
            table.Rows.append(std::move(row));
        }
        return table;
    }

private:
    bool AtLineEnd() const { return Text.at(Pos) == u'\r' || Text.at(Pos) == u'\n'; }

    void SkipLineEnd() {
        if (Pos >= Text.size())
            return;
        if (Text.at(Pos) == u'\r') {
            ++Pos;
            if (Pos < Text.size() && Text.at(Pos) == u'\n')
                ++Pos;
        } else if (Text.at(Pos) == u'\n') {
            ++Pos;
        }
        ++Line;
    }

    qsizetype SkipSpaces(qsizetype from) const {
        while (from < Text.size() && Text.at(from) == u' ' && Separator != u' ')
            ++from;
        return from;
    }

    bool AtFieldEnd(qsizetype at) const {
        const QChar c = Text.at(at);
        return c == Separator || c == u'\r' || c == u'\n';
    }

    // The text from Pos to the next separator or line end, taken whole rather than by character.
    void AppendRest(QString& cell) {
        const qsizetype start = Pos;
        while (Pos < Text.size() && !AtFieldEnd(Pos))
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
    bool ReadField(QString& cell) {
        const qsizetype start = SkipSpaces(Pos);
        if (start < Text.size() && Text.at(start) == u'"')
            return ReadQuoted(start + 1, cell);
        AppendRest(cell);
        return true;
    }

    bool ReadQuoted(qsizetype from, QString& cell) {
        Pos = from;
        for (;;) {
            const qsizetype start = Pos;
            while (Pos < Text.size() && Text.at(Pos) != u'"') {
                const QChar c = Text.at(Pos++);
                if (c == u'\n' || (c == u'\r' && (Pos >= Text.size() || Text.at(Pos) != u'\n')))
                    ++Line;
            }
            if (Pos > start)
                cell.append(Text.constData() + start, Pos - start);
            if (Pos >= Text.size())
                return false;
            ++Pos; // the quote
            if (Pos < Text.size() && Text.at(Pos) == u'"') {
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

    const QString& Text;
    const QChar Separator;
    qsizetype Pos = 0;
    int Line = 1;
    qsizetype LastWidth = 0;
};

} // namespace

Table Parse(const QString& text, QChar separator) {
    return Parser(text, separator).Run();
}

} // namespace CsvReader
