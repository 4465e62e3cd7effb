#pragma once

#include <QString>
#include <optional>

// Counts a report's records on its bytes as they are read, for the "[i / n]" of the import before
// the import reads them: rows of the file after the header that hold more than spaces and commas,
// as the reader gives them (a quoted field may hold commas and line ends). Code page 932 never uses
// a byte below 0x40 inside a character, so quotes, commas, spaces and line ends are found on the
// bytes without decoding them.
class ReportRecordCount {
public:
    void Add(const char* data, qsizetype size);
    // At the end of the bytes: the records after the header, or why the text cannot be read.
    int Records() const;
    std::optional<QString> Finish();

private:
    void EndRow();

    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted };
    State At = State::FieldStart;
    bool RowHasText = false;
    bool RowStarted = false;
    bool LastWasCr = false; // the line end before was a CR that an LF may complete
    int Rows = 0;
    int Line = 1;
    int RowLine = 1;
};
