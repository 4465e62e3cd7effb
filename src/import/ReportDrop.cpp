#include "import/ReportDrop.h"

#include "import/A8ReportFormat.h"
#include "platform/Cp932Text.h"
#include "platform/ProgramFolder.h"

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

    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        return Refusal(Outcome::CannotRead,
                       QStringLiteral("ファイルを読み込めません。\r\n%1\r\n%2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()),
                       FileErrorTitle);
    }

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
    QFile copy(copyPath + QStringLiteral(".part"));
    const bool copied = copy.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                        copy.write(bytes) == bytes.size() && copy.flush();
    const QString copyError = copy.errorString();
    copy.close();
    if (!copied || std::rename(QFile::encodeName(copy.fileName()).constData(),
                               QFile::encodeName(copyPath).constData()) != 0) {
        const QString reason = copied ? QString::fromLocal8Bit(std::strerror(errno)) : copyError;
        QFile::remove(copy.fileName());
        return Refusal(Outcome::CannotCopy,
                       QStringLiteral("ファイルを %1 にコピーできません。\r\n%2")
                           .arg(QDir::toNativeSeparators(copyPath), reason),
                       FileErrorTitle);
    }
    Result accepted;
    accepted.Kind = Outcome::Accepted;
    accepted.Path = path;
    accepted.ReportText = decoded.Text;
    return accepted;
}

} // namespace ReportDrop
