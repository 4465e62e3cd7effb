#pragma once

#include "import/CsvReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Another service's report file, read without guessing its columns: the encoding from a
// byte-order mark or by trying UTF-8 and then code page 932, the separator from the header line.
struct ServiceReportFile {
    QString FileName; // the file's own name, without its folder
    QString Encoding; // "UTF-8", "UTF-16LE", "UTF-16BE" or "CP932"
    QChar Separator;
    QStringList Header;
    QString HeaderLine;             // the header's cells joined by tabs: what a saved mapping is found by
    QList<CsvReader::Row> Rows;     // the records after the header
    QByteArray Sha256;              // hex of the file's bytes
    std::optional<QString> Message; // why the file could not be read

    // A report larger than this is no report of a month's results.
    static constexpr qint64 SizeLimit = 256LL * 1024 * 1024;

    static ServiceReportFile Read(const QString& path);
    static ServiceReportFile FromBytes(const QByteArray& bytes, const QString& fileName);

    // The column of a header name, or -1.
    int Column(const QString& name) const { return Header.indexOf(name); }
};
