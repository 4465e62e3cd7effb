/*
 * Turns a report's bytes into a trimmed header and its records, or into a Message that says why
 * not. Read checks the path and the size, then FromBytes hashes, decodes, finds the separator,
 * parses and splits off the header, in that order. Callers look at Message first, since the fields
 * behind a failed step keep their defaults.
 */
#include "services/ServiceReportFile.h"

#include "platform/Cp932Text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

struct Text {
    QString Value;
    QString Encoding;
    bool Ok = false;
};

Text DecodeStrict(QStringConverter::Encoding encoding, const QByteArray& bytes, qsizetype skip,
                  const QString& name) {
    // Stateless makes a character cut off at the end of the bytes an error; otherwise the decoder
    // would wait for the rest in a next call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    Text text{decoder.decode(bytes.mid(skip)), name, false};
    // Qt's UTF-16 decoder passes a lone surrogate through, which would reach the store as a
    // replacement character: a file that holds one is as unreadable as any other bad byte.
    text.Ok = !decoder.hasError() && QStringView(text.Value).isValidUtf16();
    return text;
}

Text Decode(const QByteArray& bytes) {
    // A byte-order mark settles the encoding: if the bytes after it do not decode, the file is
    // refused and no other encoding is tried. The number passed is the mark's length, which keeps
    // it out of the first header name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DecodeStrict(QStringConverter::Utf8, bytes, 3, QStringLiteral("UTF-8"));
    if (bytes.startsWith("\xFF\xFE"))
        return DecodeStrict(QStringConverter::Utf16LE, bytes, 2, QStringLiteral("UTF-16LE"));
    if (bytes.startsWith("\xFE\xFF"))
        return DecodeStrict(QStringConverter::Utf16BE, bytes, 2, QStringLiteral("UTF-16BE"));
    // UTF-8 goes first because its strict form rarely accepts Japanese text in code page 932,
    // while the reverse mistake could pass as garbled text. A plain ASCII file is therefore
    // reported as UTF-8.
    Text utf8 = DecodeStrict(QStringConverter::Utf8, bytes, 0, QStringLiteral("UTF-8"));
    if (utf8.Ok)
        return utf8;
    const Cp932Text::Decoded cp932 = Cp932Text::Decode(bytes);
    return {cp932.Text, QStringLiteral("CP932"), cp932.Ok};
}

// The separator that splits the header line into the most cells, outside quotes.
QChar FindSeparator(const QString& text) {
    const qsizetype end = text.indexOf(u'\n');
    const QStringView header = QStringView(text).left(end < 0 ? text.size() : end);
    QChar best = u',';
    qsizetype bestCount = 0;
    // A later candidate has to beat the best count, so a tie goes to the earlier one; "a,b;c,d"
    // has two commas and one semicolon and gives the comma. A header with none of the three keeps
    // the comma.
    for (const QChar candidate : {QChar(u'\t'), QChar(u','), QChar(u';')}) {
        qsizetype count = 0;
        bool quoted = false;
        for (const QChar c : header) {
            // A doubled quote inside a quoted cell flips the flag twice and so leaves it as it
            // was.
            if (c == u'"')
                quoted = !quoted;
            else if (c == candidate && !quoted)
                ++count;
        }
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

} // namespace

ServiceReportFile ServiceReportFile::Read(const QString& path) {
    ServiceReportFile report;
    const QFileInfo info(path);
    report.FileName = info.fileName();
    if (!info.isFile()) {
        report.Message = QStringLiteral("ファイルではありません: %1").arg(path);
        return report;
    }
    if (info.size() > SizeLimit) {
        report.Message = QStringLiteral("ファイルが大きすぎます（%1 MB まで）: %2")
                             .arg(SizeLimit / (1024 * 1024))
                             .arg(path);
        return report;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report.Message = QStringLiteral("ファイルを読めません: %1（%2）").arg(path, file.errorString());
        return report;
    }
    return FromBytes(file.read(SizeLimit + 1), report.FileName);
}

ServiceReportFile ServiceReportFile::FromBytes(const QByteArray& bytes, const QString& fileName) {
    ServiceReportFile report;
    report.FileName = fileName;
    report.Sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    const Text text = Decode(bytes);
    if (!text.Ok) {
        report.Message =
            QStringLiteral("文字コードが UTF-8、UTF-16、シフトJIS のどれでもないため、読めません。");
        return report;
    }
    report.Encoding = text.Encoding;
    report.Separator = FindSeparator(text.Value);
    CsvReader::Table table = CsvReader::Parse(text.Value, report.Separator);
    if (table.Message) {
        report.Message = *table.Message;
        return report;
    }
    if (table.Rows.isEmpty()) {
        report.Message = QStringLiteral("見出しの行がありません。");
        return report;
    }
    report.Header = table.Rows.takeFirst().Cells;
    // Mappings name columns by exact text, so padding is cut before the names are compared or
    // joined. The tab join also makes the same header give the same HeaderLine whichever separator
    // the file uses.
    for (QString& name : report.Header)
        name = name.trimmed();
    report.HeaderLine = report.Header.join(u'\t');
    report.Rows = std::move(table.Rows);
    return report;
}
