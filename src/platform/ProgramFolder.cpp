#include "platform/ProgramFolder.h"

#include "platform/ProgramFolderLocation.h"

#include <QDir>
#include <QFile>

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

bool Ensure(const QString& folder) {
    if (QDir(folder).exists())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace ProgramFolder
