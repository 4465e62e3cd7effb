// Another service's report file from any bytes: read, or refused with a message, and a file that
// reads gives the same table whatever encoding it is saved in, so the guessed encoding and the
// separator found in its header never change what the rows hold.
#include "FuzzInput.h"
#include "platform/Cp932Text.h"
#include "services/ServiceReportFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringEncoder>

namespace {

QString Describe(const ServiceReportFile& report) {
    return report.Encoding + u' ' + QString(report.Separator) + u' ' + report.HeaderLine;
}

QByteArray WithBom(const QString& text, QStringConverter::Encoding encoding, const QByteArray& bom) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return bom + QByteArray(encoder.encode(text));
}

bool SameTable(const ServiceReportFile& a, const ServiceReportFile& b) {
    if (a.Separator != b.Separator || a.Header != b.Header || a.Rows.size() != b.Rows.size())
        return false;
    for (qsizetype i = 0; i < a.Rows.size(); ++i) {
        if (a.Rows[i].Cells != b.Rows[i].Cells || a.Rows[i].Line != b.Rows[i].Line)
            return false;
    }
    return true;
}

// The text the file held, decoded as the reader decoded it: what the file holds when it is saved
// again in another encoding.
QString TextOf(const QByteArray& bytes, const QString& encoding) {
    if (encoding == u"CP932")
        return Cp932Text::Decode(bytes).Text;
    const bool utf16 = encoding.startsWith(u"UTF-16");
    const bool bom = utf16 || bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder decoder(encoding == u"UTF-16LE"   ? QStringConverter::Utf16LE
                           : encoding == u"UTF-16BE" ? QStringConverter::Utf16BE
                                                     : QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless);
    return decoder.decode(bytes.mid(bom ? (utf16 ? 2 : 3) : 0));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ServiceReportFile report = ServiceReportFile::FromBytes(bytes, QStringLiteral("results.csv"));
    FUZZ_CHECK(report.Sha256 == QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
               QString::fromLatin1(report.Sha256));
    if (report.Message) {
        FUZZ_CHECK(!report.Message->isEmpty(), QString());
        FUZZ_CHECK(report.Header.isEmpty() && report.Rows.isEmpty(), *report.Message);
        return 0;
    }
    FUZZ_CHECK(QStringList({"UTF-8", "UTF-16LE", "UTF-16BE", "CP932"}).contains(report.Encoding),
               report.Encoding);
    FUZZ_CHECK(report.Separator == u',' || report.Separator == u'\t' || report.Separator == u';',
               Describe(report));
    FUZZ_CHECK(!report.Header.isEmpty() && report.HeaderLine == report.Header.join(u'\t'), Describe(report));
    int line = 1;
    for (const CsvReader::Row& row : report.Rows) {
        FUZZ_CHECK(row.Line > line, QString::number(row.Line));
        line = row.Line;
    }

    const QString text = TextOf(bytes, report.Encoding);
    // Every decoder takes a byte-order mark at the start of the text as one more mark, not as a
    // character: a text that starts with one reads without it when saved again.
    if (text.startsWith(QChar(0xFEFF)))
        return 0;
    for (const auto& [encoding, bom] : {std::pair{QStringConverter::Utf8, QByteArray("\xEF\xBB\xBF")},
                                        std::pair{QStringConverter::Utf16LE, QByteArray("\xFF\xFE")},
                                        std::pair{QStringConverter::Utf16BE, QByteArray("\xFE\xFF")}}) {
        const ServiceReportFile saved =
            ServiceReportFile::FromBytes(WithBom(text, encoding, bom), QStringLiteral("results.csv"));
        FUZZ_CHECK(!saved.Message && SameTable(report, saved),
                   Describe(report) + QStringLiteral(" / ") + Describe(saved));
    }
    return 0;
}
