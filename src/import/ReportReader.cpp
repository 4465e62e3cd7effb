/*
 * Pulls a file through three stages: ReadPiece reads bytes and decodes them, Rows cuts the text
 * into rows, and Next drops the blank ones. Rows gets its text by calling ReadPiece back. The
 * first failure is kept in Fault, and from then on no more is read.
 */
#include "import/ReportReader.h"

#include "platform/HalfWidthSpaces.h"

#include <algorithm>

// A piece of 0 bytes would look like the end of the file, hence at least 1.
ReportReader::ReportReader(const QString& path, int count, qsizetype pieceBytes)
    : Path(path), Records(count), File(path), Piece(std::max<qsizetype>(pieceBytes, 1)),
      Rows([this](QString& more) { return ReadPiece(more); }) {
    if (!File.open(QIODevice::ReadOnly)) {
        Fail(File.errorString());
        return;
    }
    CsvReader::Row header;
    if (Rows.Next(header))
        Columns = std::move(header.Cells);
    else if (Rows.Error() && !Fault)
        Fail(*Rows.Error());
}

void ReportReader::Fail(const QString& reason) {
    Fault = QStringLiteral("%1 を読み込めません。\r\n%2").arg(Path, reason);
}

bool ReportReader::ReadPiece(QString& more) {
    if (Fault || !File.isOpen())
        return false;
    Bytes.resize(Piece);
    const qint64 read = File.read(Bytes.data(), Piece);
    if (read < 0) {
        Fail(File.errorString());
        return false;
    }
    const qsizetype before = more.size();
    if (!Decoder.Add(Bytes.constData(), static_cast<qsizetype>(read), more, read == 0)) {
        Fail(QStringLiteral("Shift_JIS として読めないバイトがあります（%1 バイト目）。")
                 .arg(Decoder.ErrorOffset() + 1));
        return false;
    }
    // A piece that ends inside a character may give no text yet; the next one does.
    return read > 0 && (more.size() > before || ReadPiece(more));
}

bool ReportReader::Next(CsvReader::Row& record) {
    if (Fault)
        return false;
    while (Rows.Next(record)) {
        if (!IsBlank(record))
            return true;
    }
    // Rows may fail because ReadPiece did; its reason, already in Fault, is the one to keep.
    if (Rows.Error() && !Fault)
        Fail(*Rows.Error());
    return false;
}

// A row without cells is blank too.
bool ReportReader::IsBlank(const CsvReader::Row& row) {
    return std::all_of(row.Cells.cbegin(), row.Cells.cend(),
                       [](const QString& cell) { return HalfWidthSpaces::Trim(cell).isEmpty(); });
}
