#include "import/ReportDrop.h"

#include "import/A8ReportFormat.h"
#include "import/ReportRecordCount.h"
#include "platform/Cp932Decoder.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/Sha256.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ReportDrop {

namespace {

Result Refusal(Outcome kind, const QString& text, const QString& title) {
    Result result;
    result.Kind = kind;
    result.Message = text;
    result.Title = title;
    return result;
}

Result WrongFormat() {
    return Refusal(
        Outcome::WrongFormat,
        QStringLiteral("ファイル形式が一致しません。正しいファイルか確認してください。\r\n"
                       "間違い無いのにこのエラーが発生する場合は、A8ネットの方でCSV形式に変更があった"
                       "可能性があります。"),
        QStringLiteral("ファイル形式エラー"));
}

const QString FileErrorTitle = QStringLiteral("ファイルエラー");

} // namespace

Result Accept(const QStringList& droppedPaths, const QString& programFolder) {
    if (droppedPaths.isEmpty())
        return Result{};
    const QString path = droppedPaths.first().trimmed();
    if (!path.toLower().endsWith(QStringLiteral(".csv"))) {
        return Refusal(Outcome::NotCsv, QStringLiteral("csvファイルをドロップしてください。"),
                       QStringLiteral("ドロップエラー"));
    }

    // Only a regular file of a sane size is read, its header first: a named pipe, a device or a
    // huge file would otherwise hold the import (and its lock). The copy is written as the file is
    // read, beside the old one, and renamed over it only once all of it was read and sound.
    const QString copyPath = ProgramFolder::ReportCopyPath(programFolder);
    QFile copy(copyPath + QStringLiteral(".part"));
    bool copied = copy.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The system's reason of the first failure, said in Japanese (Qt's own text can be "unknown").
    int copyErrno = copied ? 0 : errno;
    Cp932Decoder decoder;
    Sha256::Stream hash;
    ReportRecordCount count;
    QString text;
    bool headIsReport = false;
    const auto take = [&](const char* data, qsizetype size) {
        text.clear();
        const bool decoded = decoder.Add(data, size, text, size == 0);
        // Only the head shows whether this is a report at all; it is the text of the first piece,
        // up to a byte that does not decode.
        if (!headIsReport && !A8ReportFormat::BeginsWithHeader(text))
            return false;
        headIsReport = true;
        if (!decoded)
            return false;
        hash.Add(data, size);
        count.Add(data, size);
        if (copied && copy.write(data, size) != size) {
            copied = false;
            copyErrno = errno;
        }
        return true;
    };
    const RegularFile::Result read = RegularFile::Stream(path, MaxReportBytes, take);
    // A lead byte at the very end is a character cut short.
    if (read.Kind == RegularFile::Status::Read && decoder.ErrorOffset() < 0)
        take(nullptr, 0);
    const auto refuse = [&](const Result& refusal) {
        copy.close();
        QFile::remove(copy.fileName());
        return refusal;
    };
    switch (read.Kind) {
    case RegularFile::Status::Read:
    case RegularFile::Status::Stopped:
        break;
    case RegularFile::Status::HeadRefused:
        // A head that is a report but holds a byte that does not decode is told below.
        if (headIsReport)
            break;
        return refuse(WrongFormat());
    case RegularFile::Status::NotRegular:
        return refuse(
            Refusal(Outcome::CannotRead,
                    QStringLiteral("通常のファイルではない（フォルダや装置、名前付きパイプなどの）ため、"
                                   "読み込めません。\r\n%1")
                        .arg(QDir::toNativeSeparators(path)),
                    FileErrorTitle));
    case RegularFile::Status::TooLarge:
        return refuse(Refusal(Outcome::TooLarge,
                              QStringLiteral("ファイルが大きすぎるため、読み込めません（%1MB まで）。\r\n%2")
                                  .arg(MaxReportBytes / (1024 * 1024))
                                  .arg(QDir::toNativeSeparators(path)),
                              FileErrorTitle));
    case RegularFile::Status::NotFound:
    case RegularFile::Status::Failed:
        return refuse(Refusal(
            Outcome::CannotRead,
            QStringLiteral("ファイルを読み込めません。\r\n%1\r\n%2\r\n(%3)")
                .arg(QDir::toNativeSeparators(path),
                     read.Kind == RegularFile::Status::NotFound
                         ? QStringLiteral("ファイルが見つかりません。")
                         : (read.Errno == EACCES ? QStringLiteral("ファイルを読む権限がありません。")
                                                 : QStringLiteral("読み込み中にエラーが発生しました。")),
                     QString::fromLocal8Bit(std::strerror(read.Errno))),
            FileErrorTitle));
    }
    // A report with a byte that does not decode is refused rather than imported with a character
    // replaced.
    if (decoder.ErrorOffset() >= 0)
        return refuse(Refusal(
            Outcome::BadBytes,
            QStringLiteral("Shift_JIS として読めない文字があるため、このファイルは読み込めません。\r\n"
                           "%1\r\n（%2 バイト目）")
                .arg(QDir::toNativeSeparators(path))
                .arg(decoder.ErrorOffset() + 1),
            FileErrorTitle));

    if (copied && !copy.flush()) {
        copied = false;
        copyErrno = errno;
    }
    copy.close();
    if (copied && std::rename(QFile::encodeName(copy.fileName()).constData(),
                              QFile::encodeName(copyPath).constData()) != 0) {
        copied = false;
        copyErrno = errno;
    }
    if (!copied) {
        const QString reason = SafeFileWriter::DescribeFailure(copyPath, copyErrno != 0 ? copyErrno : EIO);
        QFile::remove(copy.fileName());
        return Refusal(Outcome::CannotCopy,
                       QStringLiteral("ファイルを %1 にコピーできません。\r\n%2")
                           .arg(QDir::toNativeSeparators(copyPath), reason),
                       FileErrorTitle);
    }
    Result accepted;
    accepted.Kind = Outcome::Accepted;
    accepted.Path = path;
    accepted.FileHash = hash.Hex();
    accepted.ReadError = count.Finish();
    accepted.Records = count.Records();
    return accepted;
}

} // namespace ReportDrop
