#pragma once

#include "import/CsvReader.h"
#include "import/CsvStream.h"
#include "import/ReportRecords.h"
#include "platform/Cp932Decoder.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

// A code page 932 report file read record by record, a piece of the file at a time, so that no
// report is ever held whole: the first row is the header, and rows of nothing but spaces and commas
// give no record. Bytes that do not decode end the reading with an error, never a replaced character.
class ReportReader : public ReportRecords {
public:
    static constexpr qsizetype PieceBytes = 64 * 1024;

    // count: the records as the file's first reading counted them (ReportDrop), for the progress.
    explicit ReportReader(const QString& path, int count = 0, qsizetype pieceBytes = PieceBytes);

    int Count() const override { return Records; }
    std::optional<QString> Problem() const override { return Fault; }

    // The header, read when the reader is made; empty for an empty file.
    const QStringList& Header() const { return Columns; }
    // The next record; false at the end of the file or at an error.
    bool Next(CsvReader::Row& record) override;
    // Names the file and the reason, once reading stopped short of the end.
    const std::optional<QString>& Error() const { return Fault; }

    // Whether a row holds nothing but half-width spaces.
    static bool IsBlank(const CsvReader::Row& row);

private:
    bool ReadPiece(QString& more);
    void Fail(const QString& reason);

    QString Path;
    int Records;
    QFile File;
    qsizetype Piece;
    QByteArray Bytes;
    Cp932Decoder Decoder;
    CsvStream Rows;
    QStringList Columns;
    std::optional<QString> Fault;
};
