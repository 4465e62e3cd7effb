#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "import/ReportDrop.h"
#include "import/ReportFile.h"
#include "import/ReportReader.h"
#include "import/ReportRecordCount.h"
#include "platform/Cp932Decoder.h"
#include "platform/Cp932Text.h"
#include "platform/ProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace A8ReportFormat;
using ReportSamples::Record;

namespace {

// Rows that make a reader's piece boundaries matter: two-byte characters, a quoted field with CR LF
// and one with a lone CR, doubled quotes, a line of spaces and commas, an empty line, a last line
// without its line end.
QByteArray TrickyReport() {
    QString text = ReportSamples::FileText({
        Record({{ProgramName, QStringLiteral("春の\r\n\"特別\"セール")}}),
        Record({{ProgramId, QStringLiteral("p2")}, {Description, QStringLiteral("一行目\r二行目")}}),
    });
    text += QStringLiteral("  ,  , \r\n\r\n");
    text += QStringLiteral("s3,広告主三,カテゴリ,p3,名前 "
                           "\"そのまま\",u,2005/01/01,,説明,2005/01/02,1,2,3,4,5,6,7,8,9,0.1,契約中");
    return *Cp932Text::Encode(text);
}

struct Read {
    QList<CsvReader::Row> Records;
    std::optional<QString> Error;
};

Read InPieces(const QString& path, qsizetype piece) {
    ReportReader reader(path, 0, piece);
    Read read;
    for (CsvReader::Row row; reader.Next(row);)
        read.Records.append(row);
    read.Error = reader.Error();
    return read;
}

QString WriteFile(const TempProgramFolder& home, const QByteArray& bytes) {
    const QString path = home.File(QStringLiteral("report.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

} // namespace

TEST(ReportStream, GivesTheSameRecordsWhereverItsPiecesEnd) {
    TempProgramFolder home(false);
    const QByteArray bytes = TrickyReport();
    const QString path = WriteFile(home, bytes);
    const ReportRows whole = ReportFile::FromText(Cp932Text::Decode(bytes).Text);
    ASSERT_EQ(whole.Records.size(), 3);
    EXPECT_EQ(whole.Records.at(0).Cells.at(ProgramName - 1), QStringLiteral("春の\r\n\"特別\"セール"));
    EXPECT_EQ(whole.Records.at(2).Line, 8);

    // The cuts this must survive are among those tried: a lead byte ending a piece, and a quoted
    // CR LF with the CR ending one.
    const qsizetype lead = bytes.indexOf(*Cp932Text::Encode(QStringLiteral("春")));
    const qsizetype quotedCr = bytes.indexOf("\r\n\"\"");
    ASSERT_GT(lead, 0);
    ASSERT_GT(quotedCr, 0);
    bool cutLead = false;
    bool cutCrLf = false;
    for (qsizetype piece = 1; piece <= bytes.size(); ++piece) {
        SCOPED_TRACE(piece);
        cutLead = cutLead || (lead + 1) % piece == 0;
        cutCrLf = cutCrLf || (quotedCr + 1) % piece == 0;
        const Read read = InPieces(path, piece);
        ASSERT_FALSE(read.Error) << read.Error->toStdString();
        ASSERT_EQ(read.Records.size(), whole.Records.size());
        for (qsizetype i = 0; i < read.Records.size(); ++i) {
            EXPECT_EQ(read.Records.at(i).Cells, whole.Records.at(i).Cells);
            EXPECT_EQ(read.Records.at(i).Line, whole.Records.at(i).Line);
        }
        // The count on the bytes, in the same pieces, agrees with what the reader gives.
        ReportRecordCount count;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            count.Add(bytes.constData() + at, std::min(piece, bytes.size() - at));
        EXPECT_FALSE(count.Finish());
        EXPECT_EQ(count.Records(), 3);
    }
    EXPECT_TRUE(cutLead && cutCrLf);
}

TEST(ReportStream, NamesTheFirstBadByteAndAnOpenQuoteWhereverTheyAre) {
    TempProgramFolder home(false);
    QByteArray good = TrickyReport();
    // Far past the first piece of the drop and of the reader.
    while (good.size() < 200 * 1024)
        good += *Cp932Text::Encode(ReportSamples::FileText({Record()}).section(QStringLiteral("\r\n"), 1));
    struct Case {
        std::string Name;
        QByteArray Bytes;
        qint64 BadByte; // -1 when the bytes decode
        bool OpenQuote;
    };
    const qsizetype late = good.size() - 10;
    const std::vector<Case> cases{
        {"a byte that is no character", QByteArray(good).insert(late, "\x85\x40"), late, false},
        {"a lead byte at the very end", good + "\x82", good.size(), false},
        {"a quote never closed", good + "\"s9,", -1, true},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.Name);
        const QString path = WriteFile(home, bad.Bytes);
        for (const qsizetype piece : {qsizetype{1000}, ReportReader::PieceBytes}) {
            const Read read = InPieces(path, piece);
            ASSERT_TRUE(read.Error);
            if (bad.BadByte >= 0)
                EXPECT_TRUE(read.Error->contains(QStringLiteral("（%1 バイト目）").arg(bad.BadByte + 1)))
                    << read.Error->toStdString();
            else
                EXPECT_TRUE(read.Error->contains(QStringLiteral("引用符が閉じられていません")))
                    << read.Error->toStdString();
        }
        Cp932Decoder decoder;
        QString text;
        const bool decoded = decoder.Add(bad.Bytes.constData(), bad.Bytes.size(), text, true);
        EXPECT_EQ(decoded, bad.BadByte < 0);
        EXPECT_EQ(decoder.ErrorOffset(), bad.BadByte);

        // The drop refuses the bytes in its one reading; an open quote it names for the import.
        TempProgramFolder program(false);
        const ReportDrop::Result dropped = ReportDrop::Accept({path}, program.Path());
        EXPECT_EQ(dropped.Kind,
                  bad.BadByte >= 0 ? ReportDrop::Outcome::BadBytes : ReportDrop::Outcome::Accepted);
        EXPECT_EQ(dropped.ReadError.has_value(), bad.OpenQuote);
        EXPECT_EQ(QFile::exists(ProgramFolder::ReportCopyPath(program.Path())), bad.BadByte < 0);
    }
}
