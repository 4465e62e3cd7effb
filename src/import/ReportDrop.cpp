#include "import/ReportDrop.h"

#include "import/A8ReportFormat.h"
#include "platform/Cp932Text.h"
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
    result.Text = text;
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
    // huge file would otherwise hold the import (and its lock) or exhaust the memory.
    const auto headIsReport = [](const QByteArray& head) {
        const Cp932Text::Decoded decoded = Cp932Text::Decode(head);
        return A8ReportFormat::BeginsWithHeader(
            decoded.Ok ? decoded.Text : Cp932Text::Decode(head.left(decoded.ErrorOffset)).Text);
    };
    const RegularFile::Result read = RegularFile::Read(path, MaxReportBytes, headIsReport);
    switch (read.Kind) {
    case RegularFile::Status::Read:
        break;
    case RegularFile::Status::HeadRefused:
        return WrongFormat();
    case RegularFile::Status::NotRegular:
        return Refusal(Outcome::CannotRead,
                       QStringLiteral("通常のファイルではない（フォルダや装置、名前付きパイプなどの）ため、"
                                      "読み込めません。\r\n%1")
                           .arg(QDir::toNativeSeparators(path)),
                       FileErrorTitle);
    case RegularFile::Status::TooLarge:
        return Refusal(Outcome::TooLarge,
                       QStringLiteral("ファイルが大きすぎるため、読み込めません（%1MB まで）。\r\n%2")
                           .arg(MaxReportBytes / (1024 * 1024))
                           .arg(QDir::toNativeSeparators(path)),
                       FileErrorTitle);
    case RegularFile::Status::NotFound:
    case RegularFile::Status::Failed:
        return Refusal(
            Outcome::CannotRead,
            QStringLiteral("ファイルを読み込めません。\r\n%1\r\n%2\r\n(%3)")
                .arg(QDir::toNativeSeparators(path),
                     read.Kind == RegularFile::Status::NotFound
                         ? QStringLiteral("ファイルが見つかりません。")
                         : (read.Errno == EACCES ? QStringLiteral("ファイルを読む権限がありません。")
                                                 : QStringLiteral("読み込み中にエラーが発生しました。")),
                     QString::fromLocal8Bit(std::strerror(read.Errno))),
            FileErrorTitle);
    }
    const QByteArray& bytes = read.Bytes;

    const Cp932Text::Decoded decoded = Cp932Text::Decode(bytes);
    if (!decoded.Ok) {
        // A file that is not a report at all gets the format message; a report with a byte
        // that does not decode is refused rather than imported with a character replaced.
        const Cp932Text::Decoded head = Cp932Text::Decode(bytes.left(decoded.ErrorOffset));
        if (!head.Ok || !A8ReportFormat::BeginsWithHeader(head.Text))
            return WrongFormat();
        return Refusal(
            Outcome::BadBytes,
            QStringLiteral("Shift_JIS として読めない文字があるため、このファイルは読み込めません。\r\n"
                           "%1\r\n（%2 バイト目）")
                .arg(QDir::toNativeSeparators(path))
                .arg(decoded.ErrorOffset + 1),
            FileErrorTitle);
    }
    if (!A8ReportFormat::BeginsWithHeader(decoded.Text))
        return WrongFormat();

    // Written beside the old copy and renamed over it, so a failed copy keeps the old one.
    const QString copyPath = ProgramFolder::ReportCopyPath(programFolder);
    SafeFileWriter copy(copyPath, SafeFileWriter::Access::OwnerOnly);
    if (!copy.Open() || copy.write(bytes) != bytes.size() || !copy.Commit())
        return Refusal(Outcome::CannotCopy,
                       QStringLiteral("ファイルを %1 にコピーできません。\r\n%2")
                           .arg(QDir::toNativeSeparators(copyPath), copy.ErrorText()),
                       FileErrorTitle);
    Result accepted;
    accepted.Kind = Outcome::Accepted;
    accepted.Path = path;
    accepted.ReportText = decoded.Text;
    accepted.FileHash = Sha256::Hex(bytes);
    return accepted;
}

} // namespace ReportDrop
