#include "store/DescriptionFileRemoval.h"

#include "platform/FolderRemoval.h"
#include "store/DescriptionFiles.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DescriptionFileRemoval {

namespace {

const QString MovingPrefix = QStringLiteral("data-moving-");
const QString RemovedPrefix = QStringLiteral("data-removed-");
// Below this many advertiser folders to move, data/ is not listed to weigh the other way.
constexpr qsizetype FewFolders = 64;

// True when moved or when there was nothing to move.
bool Move(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ||
           errno == ENOENT;
}

bool Exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool MakeFolder(const QString& path) {
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

// The names in a folder (a few tens of thousands for data/ at most), without . and ..
QStringList Entries(const QString& folder) {
    QStringList names;
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QStringLiteral(".") && name != QStringLiteral(".."))
            names.append(name);
    }
    ::closedir(listing);
    return names;
}

QString Reason(const QString& path) {
    return QStringLiteral("ファイルを削除できません: %1").arg(QDir::toNativeSeparators(path));
}

QString Finished(const QString& movingFolder) {
    const qsizetype at = movingFolder.lastIndexOf(MovingPrefix);
    return movingFolder.left(at) + RemovedPrefix + movingFolder.mid(at + MovingPrefix.size());
}

// Puts back what each data-moving-… folder holds that data/ lacks, marks it finished, and returns
// every finished folder.
QStringList PutBack(const QString& programFolder) {
    const QDir top(programFolder);
    const QString data = top.filePath(QStringLiteral("data"));
    QStringList finished;
    for (const QString& name : Entries(programFolder)) {
        const QString path = top.filePath(name);
        if (name.startsWith(RemovedPrefix)) {
            finished.append(path);
            continue;
        }
        if (!name.startsWith(MovingPrefix))
            continue;
        const QString moved = path + QStringLiteral("/data");
        bool complete = !Exists(moved) || MakeFolder(data);
        for (const QString& entry : complete ? Entries(moved) : QStringList()) {
            const QString target = data + u'/' + entry;
            if (!Exists(target) && !Move(moved + u'/' + entry, target))
                complete = false;
        }
        if (complete && Move(path, Finished(path)))
            finished.append(Finished(path));
    }
    return finished;
}

} // namespace

void Recover(const QString& programFolder) {
    FolderRemoval::InBackground(PutBack(programFolder));
}

QStringList Run(const QString& programFolder, const QList<std::pair<QString, QString>>& programs,
                const QSet<QString>& goneAdvertisers) {
    QStringList removable = PutBack(programFolder);
    QStringList errors;
    const QDir top(programFolder);
    const QString data = top.filePath(QStringLiteral("data"));
    QByteArray made = QFile::encodeName(top.filePath(MovingPrefix + QStringLiteral("XXXXXX")));
    if (programs.isEmpty() || !Exists(data)) {
        FolderRemoval::InBackground(removable);
        return errors;
    }
    // Without a folder to move them to, the files are removed here and now.
    if (!::mkdtemp(made.data())) {
        for (const auto& [adId, proId] : programs) {
            const auto path = DescriptionFiles::FilePath(programFolder, adId, proId);
            if (path && ::unlink(QFile::encodeName(*path).constData()) != 0 && errno != ENOENT)
                errors.append(Reason(*path));
        }
        FolderRemoval::InBackground(removable);
        return errors;
    }
    const QString moving = QFile::decodeName(made);
    const QString moved = moving + QStringLiteral("/data");
    QSet<QString> gone;
    for (const QString& adId : goneAdvertisers) {
        if (DescriptionFiles::IsPlainIdentifier(adId))
            gone.insert(adId);
    }
    // Whether data/ itself moves, with the folders that stay moved back: fewer renames.
    bool whole = false;
    bool complete = true;
    if (gone.size() > FewFolders) {
        QStringList staying;
        for (const QString& name : Entries(data)) {
            if (!gone.contains(name))
                staying.append(name);
        }
        whole = staying.size() < gone.size() && Move(data, moved);
        if (whole && !MakeFolder(data))
            whole = !Move(moved, data);
        for (const QString& name : whole ? staying : QStringList())
            complete = Move(moved + u'/' + name, data + u'/' + name) && complete;
    }
    if (!whole && !gone.isEmpty() && MakeFolder(moved)) {
        for (const QString& adId : gone) {
            if (!Move(data + u'/' + adId, moved + u'/' + adId))
                errors.append(Reason(data + u'/' + adId));
        }
    }
    // The files of programs whose advertisers stay; an advertiser's folder goes with its last file.
    qsizetype count = 0;
    QSet<QString> folders;
    for (const auto& [adId, proId] : programs) {
        if (gone.contains(adId))
            continue;
        const auto path = DescriptionFiles::FilePath(programFolder, adId, proId);
        if (!path)
            continue;
        if (!Move(*path, moving + QStringLiteral("/%1.txt").arg(++count)))
            errors.append(Reason(*path));
        folders.insert(adId);
    }
    for (const QString& adId : folders)
        ::rmdir(QFile::encodeName(data + u'/' + adId).constData());
    // A folder that still holds a staying advertiser's files waits for Recover.
    if (!complete)
        errors.append(Reason(moving));
    else if (Move(moving, Finished(moving)))
        removable.append(Finished(moving));
    FolderRemoval::InBackground(removable);
    return errors;
}

} // namespace DescriptionFileRemoval
