// The report file from its bytes to its cleaned cells, and the small readers beside it, each
// against a property that must hold for any input.
#include "FuzzInput.h"
#include "app/LaunchCounter.h"
#include "import/A8ReportFormat.h"
#include "import/CsvReader.h"
#include "import/ReportCells.h"
#include "import/ReportFile.h"
#include "platform/Cp932Text.h"
#include "store/DescriptionFiles.h"
#include "store/modEncryption.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <limits>

namespace {

// The whole-number rule written the plain way: an optional sign, then digits, either ungrouped
// or in thousands groups of three after a first group of one to three.
std::optional<std::int32_t> ReferenceWholeNumber(const QString& text) {
    // Anchored the whole way: a plain "$" would also match before a final line feed.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+|[0-9]{1,3}(,[0-9]{3})+)")));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QString digits = text;
    digits.remove(u',');
    const bool negative = digits.startsWith(u'-');
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits.remove(0, 1);
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 10)
        return std::nullopt;
    const qint64 value = (negative ? -1 : 1) * digits.toLongLong();
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void CheckReport(const QByteArray& bytes) {
    const Cp932Text::Decoded decoded = Cp932Text::Decode(bytes);
    if (!decoded.Ok) {
        FUZZ_CHECK(decoded.ErrorOffset >= 0 && decoded.ErrorOffset <= bytes.size(),
                   QString::number(decoded.ErrorOffset));
        return;
    }
    A8ReportFormat::BeginsWithHeader(decoded.Text);
    const ReportFile::Loaded report = ReportFile::FromDecoded(decoded.Text, QStringLiteral("dl.csv"));
    for (const CsvReader::Row& record : report.Rows.Records) {
        const QStringList values = ReportCells::CleanRecord(record.Cells);
        FUZZ_CHECK(values.size() == 21, QString::number(values.size()));
        for (const QString& value : values)
            FUZZ_CHECK(!value.isNull(), record.Cells.join(u','));
        for (int column = 11; column <= 21; ++column)
            FUZZ_CHECK(!values.at(column - 1).isEmpty(), values.at(column - 1));
    }
}

void CheckWholeNumber(const QString& text) {
    const auto parsed = ReportCells::ParseWholeNumber(text);
    const auto expected = ReferenceWholeNumber(text);
    FUZZ_CHECK(parsed == expected, text);
}

// Every table written the RFC 4180 way, every field quoted, reads back the same.
void CheckCsvRoundTrip(const QByteArray& bytes) {
    QList<QStringList> table;
    for (const QByteArray& row : bytes.split('\x02')) {
        QStringList cells;
        for (const QByteArray& cell : row.split('\x01'))
            cells.append(QString::fromLatin1(cell));
        table.append(cells);
    }
    QString text;
    for (const QStringList& row : table) {
        QStringList quoted;
        for (QString cell : row)
            quoted.append(u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"');
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    const CsvReader::Table read = CsvReader::Parse(text);
    FUZZ_CHECK(!read.Message, *read.Message);
    FUZZ_CHECK(read.Rows.size() == table.size(), text);
    for (int i = 0; i < table.size(); ++i)
        FUZZ_CHECK(read.Rows.at(i).Cells == table.at(i), text);
}

// A description file's path stays a data/<ADID>/<ProID>.txt of the program folder.
void CheckDescriptionPath(const QString& adId, const QString& proId) {
    const QString folder = QStringLiteral("/home/user/perukion/");
    const auto path = DescriptionFiles::FilePath(folder, adId, proId);
    if (!path) {
        FUZZ_CHECK(!DescriptionFiles::IsPlainIdentifier(adId) || !DescriptionFiles::IsPlainIdentifier(proId),
                   adId + u' ' + proId);
        return;
    }
    FUZZ_CHECK(QDir::cleanPath(*path) == *path, *path);
    FUZZ_CHECK(*path == folder + QStringLiteral("data/") + adId + u'/' + proId + QStringLiteral(".txt"),
               *path);
    FUZZ_CHECK(!adId.contains(u'/') && !proId.contains(u'/') && adId != QStringLiteral("..") &&
                   proId != QStringLiteral(".."),
               *path);
}

void CheckScrambler(const QString& plain) {
    const auto scrambled = modEncryption::ScrambleText(plain);
    if (scrambled) {
        const auto back = modEncryption::TryUnscrambleText(*scrambled);
        FUZZ_CHECK(back && *back == plain, plain);
    }
    modEncryption::TryUnscrambleText(plain);
}

void CheckCounter(const QByteArray& content, const QByteArray& number) {
    LaunchCounter::Parse(content);
    bool ok = false;
    const int count = number.toInt(&ok);
    if (ok)
        FUZZ_CHECK(LaunchCounter::Parse(LaunchCounter::Format(count)) == count, QString::number(count));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The whole input is a report file; its parts feed the small readers.
    CheckReport(input.All());
    CheckWholeNumber(QString::fromLatin1(input.Take()));
    const QString adId = input.TakeText();
    const QString proId = input.TakeText();
    CheckDescriptionPath(adId, proId);
    CheckScrambler(input.TakeText());
    const QByteArray counter = input.Take();
    CheckCounter(counter, input.Take());
    CheckCsvRoundTrip(input.Rest());
    return 0;
}
