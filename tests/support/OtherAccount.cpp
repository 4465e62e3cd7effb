#include "support/OtherAccount.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>

namespace OtherAccount {

QStringList AsNobody(const QStringList& command) {
    return QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + command;
}

QString RunAsNobody(const QStringList& command) {
    QProcess process;
    process.start(QStringLiteral("runuser"), AsNobody(command));
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace OtherAccount

namespace {

// A folder every account can pass through, whatever TMPDIR is (a private one would keep nobody
// out of the probe's folder): the system's shared temporary folder.
QString SharedTemporaryFolder() {
    for (const char* folder : {"/tmp", "/var/tmp", "/dev/shm"}) {
        struct stat info {};
        if (::stat(folder, &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_IXOTH) != 0 &&
            (info.st_mode & S_ISVTX) != 0)
            return QString::fromLatin1(folder);
    }
    return QStringLiteral("/tmp");
}

} // namespace

NobodysProbe::NobodysProbe(const QString& original)
    : Dir(SharedTemporaryFolder() + QStringLiteral("/perukion-probe-XXXXXX")),
      Name(QFileInfo(original).fileName()) {
    QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther | QFileDevice::WriteOther);
    QFile::copy(original, Path());
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
}

QString NobodysProbe::Path() const {
    return Dir.filePath(Name);
}

OpenedPath::OpenedPath(const QString& path) {
    for (QString folder = QFileInfo(path).absolutePath(); folder != QStringLiteral("/");
         folder = QFileInfo(folder).absolutePath()) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_IXOTH) == 0) {
            Saved.push_back({folder, info.st_mode & 07777});
            ::chmod(QFile::encodeName(folder).constData(), (info.st_mode & 07777) | S_IXOTH);
        }
    }
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    Saved.push_back({path, info.st_mode & 07777});
    ::chmod(QFile::encodeName(path).constData(), 0666);
}

OpenedPath::~OpenedPath() {
    for (const auto& [path, mode] : Saved)
        ::chmod(QFile::encodeName(path).constData(), mode);
}
