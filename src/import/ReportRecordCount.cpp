/*
 * Walks the bytes with a small state machine that lives in the members, so a piece may end
 * anywhere, even between a CR and its LF or between two quotes. Add takes the pieces in order,
 * then Finish closes a last row that has no line end, and only then is Records complete.
 */
#include "import/ReportRecordCount.h"

// The LF of a CR LF comes here a second time, finds no row started and adds nothing.
void ReportRecordCount::EndRow() {
    if (RowStarted && RowHasText)
        ++Rows;
    RowStarted = false;
    RowHasText = false;
    At = State::FieldStart;
}

void ReportRecordCount::Add(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        const bool lf = c == '\n';
        // An LF right after a CR ends the same line; inside quotes it is text all the same.
        const bool pairedLf = lf && LastWasCr;
        LastWasCr = c == '\r';
        // Only the byte after a quote tells what it was: another quote makes it text, anything
        // else means the field was closed and is handled below.
        if (At == State::QuoteInQuoted) {
            if (c == '"') {
                At = State::Quoted;
                RowHasText = true;
                continue;
            }
            At = State::AfterQuoted;
        }
        if (At == State::Quoted) {
            if (c == '"') {
                At = State::QuoteInQuoted;
            } else {
                if (c != ' ')
                    RowHasText = true;
                if ((lf && !pairedLf) || c == '\r')
                    ++Line;
            }
            continue;
        }
        if (c == '\r' || lf) {
            if (!pairedLf)
                ++Line;
            EndRow();
            continue;
        }
        if (!RowStarted) {
            RowStarted = true;
            RowLine = Line;
        }
        if (c == ',') {
            At = State::FieldStart;
            continue;
        }
        if (At == State::FieldStart && c == '"') {
            At = State::Quoted;
            continue;
        }
        if (c != ' ') {
            RowHasText = true;
            if (At == State::FieldStart)
                At = State::Unquoted;
        }
    }
}

// The first counted row is the header: 3 rows give 2 records.
int ReportRecordCount::Records() const {
    return Rows > 0 ? Rows - 1 : 0;
}

std::optional<QString> ReportRecordCount::Finish() {
    if (At == State::Quoted)
        return QStringLiteral("%1行目の引用符が閉じられていません。").arg(RowLine);
    EndRow();
    return std::nullopt;
}
