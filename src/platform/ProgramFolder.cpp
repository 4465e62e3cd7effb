/*
 * Names the files in the program folder, creates that folder and controls the permissions of new
 * files through the process's umask. The path functions simply append a name, so they need the
 * trailing "/" that Resolve's result has.
 */
#include "platform/ProgramFolder.h"

#include "platform/ProgramFolderLocation.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace ProgramFolder {

QString Resolve(const QString& explicitFolder, const QString& programFileFolder) {
    return ProgramFolderLocation::ForThisProgram(explicitFolder, programFileFolder).Folder;
}

QString StorePath(const QString& folder) {
    return folder + QStringLiteral("afdata.mdb");
}

QString CompactionPath(const QString& folder) {
    return folder + QStringLiteral("buf_afdata.mdb");
}

QString CounterPath(const QString& folder) {
    return folder + QStringLiteral("cnt.txt");
}

QString ReportCopyPath(const QString& folder) {
    return folder + QStringLiteral("dl.csv");
}

namespace {

// The umask the process started with; -1 until KeepNewFilesPrivate runs.
int StartingUmask = -1;

} // namespace

void KeepNewFilesPrivate() {
    // umask can be read only by setting it. The first value is kept once, since a second call
    // would find the tightened mask and take it for the user's. A start of 022 becomes 077.
    const mode_t mask = ::umask(077);
    if (StartingUmask < 0)
        StartingUmask = static_cast<int>(mask);
    ::umask(mask | 077);
}

unsigned UserUmask() {
    if (StartingUmask >= 0)
        return static_cast<unsigned>(StartingUmask);
    // Until the restore the mask is the strict one, so a file created by another thread in between
    // is private, not open.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

bool Ensure(const QString& folder) {
    if (QDir(folder).exists())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    // Only the last folder is restricted here; parents that mkpath made follow the umask, and a
    // folder that existed keeps its permissions.
    return QFile::setPermissions(folder,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace ProgramFolder
