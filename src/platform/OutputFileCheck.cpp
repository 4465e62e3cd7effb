/*
 * Decides whether a chosen path is new, an existing regular file or refused, without changing
 * anything on disk. Check first sorts out what the path names, then where it really lies, and
 * compares that place with the program folder. For an existing file, IsProgramFile finally looks
 * for the same file under another name. The answer holds for the moment of the check, so it
 * belongs right before the writing.
 */
#include "platform/OutputFileCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

OutputFileCheck::Result Refused(const QString& text, const QString& path) {
    return {OutputFileCheck::Verdict::Refused,
            QStringLiteral("%1\r\n%2").arg(text, QDir::toNativeSeparators(path))};
}

// An inode number is unique only within its device, so both must agree.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Inside(const QString& canonicalPath, const QString& canonicalFolder) {
    // The added slash keeps a neighbour out: "/home/u/data2/x" starts with "/home/u/data" but is
    // not inside it.
    return canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + u'/');
}

} // namespace

OutputFileCheck::OutputFileCheck(QString programFolder) : ProgramFolder(std::move(programFolder)) {}

QString OutputFileCheck::OverwriteQuestion(const QString& path) {
    return QStringLiteral("%1 は既にあります。\r\n上書きしますか？").arg(QDir::toNativeSeparators(path));
}

OutputFileCheck::Result OutputFileCheck::Check(const QString& path) const {
    if (path.trimmed().isEmpty())
        return Refused(QStringLiteral("保存するファイルの名前がありません。"), path);
    const QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    const QByteArray encoded = QFile::encodeName(info.absoluteFilePath());

    struct stat target {};
    const bool exists = ::stat(encoded.constData(), &target) == 0;
    struct stat link {};
    // stat follows links and lstat does not, so a path that only lstat finds is a link without a
    // target. Writing to it would create a file wherever the link points.
    if (!exists && ::lstat(encoded.constData(), &link) == 0)
        return Refused(QStringLiteral("リンク先のないリンクには保存できません。"), path);
    if (exists && S_ISDIR(target.st_mode))
        return Refused(QStringLiteral("フォルダには保存できません。ファイルの名前を指定してください。"),
                       path);
    if (exists && !S_ISREG(target.st_mode))
        return Refused(
            QStringLiteral("通常のファイルではない（装置や名前付きパイプなどの）ため、保存できません。"),
            path);

    // Where the file really is: the final file through every link, or a new name in a real folder.
    QString where;
    if (exists) {
        where = info.canonicalFilePath();
    } else {
        // A file that does not exist has no canonical path, so its folder is resolved and the name
        // added. An empty result means the folder is missing.
        const QString folder = info.absoluteDir().canonicalPath();
        if (folder.isEmpty())
            return Refused(QStringLiteral("保存先のフォルダがありません。"), path);
        where = folder + u'/' + info.fileName();
    }
    QString programFolder = QDir(ProgramFolder).canonicalPath();
    // A program folder that does not exist yet has no canonical path either; its plain absolute
    // path is compared instead.
    if (programFolder.isEmpty())
        programFolder = QDir::cleanPath(QDir(ProgramFolder).absolutePath());
    // The second test catches a link that lies in the program folder but leads out of it: its real
    // place is outside, its name inside.
    if (Inside(where, programFolder) || Inside(QDir::cleanPath(info.absoluteFilePath()), programFolder))
        return Refused(
            QStringLiteral("ペルキオンのフォルダの中には保存できません。ほかの場所を指定してください。"),
            path);
    if (exists && IsProgramFile(info.absoluteFilePath()))
        return Refused(
            QStringLiteral("ペルキオンが使うファイルには保存できません。ほかの場所を指定してください。"),
            path);
    return {exists ? Verdict::Existing : Verdict::New, QString()};
}

// A hard link, or a link of the program folder that leads out of it, names the same file.
bool OutputFileCheck::IsProgramFile(const QString& path) const {
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    // Hidden and System bring in dot files and special entries. Linked folders are not entered, as
    // FollowSymlinks is not set.
    QDirIterator entries(ProgramFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QByteArray entry = QFile::encodeName(entries.next());
        struct stat own {};
        if (::lstat(entry.constData(), &own) == 0 && SameFile(own, target))
            return true;
        // For a link, lstat described the link itself, so its target is compared here. After a
        // failed lstat, own is still zero and S_ISLNK is false.
        if (S_ISLNK(own.st_mode) && ::stat(entry.constData(), &own) == 0 && SameFile(own, target))
            return true;
    }
    return false;
}
