#include "platform/RunFolder.h"

#include "platform/FolderRemoval.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What RemoveAllNow may see from a signal handler: fixed buffers, each claimed and released by
// an atomic state, so that the handler never reads a path that is being written.
constexpr int SlotCount = 8;
enum SlotState : int { Free, Writing, Ready };
std::atomic<int> SlotStates[SlotCount];
char SlotPaths[SlotCount][PATH_MAX];

const char Marker[] = ".perukion-run";
const QByteArray MarkerTag = "perukion-run";

int ClaimSlot(const QByteArray& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < SlotCount; ++slot) {
        int expected = Free;
        if (SlotStates[slot].compare_exchange_strong(expected, Writing)) {
            std::memcpy(SlotPaths[slot], path.constData(), static_cast<size_t>(path.size()) + 1);
            SlotStates[slot].store(Ready);
            return slot;
        }
    }
    return -1;
}

// The marker goes last: a folder that could not be emptied keeps it, so that a later run finds it.
bool RemoveRunFolder(int parent, const char* name) {
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT;
    const bool emptied = FolderRemoval::Empty(folder, Marker);
    if (emptied)
        ::unlinkat(folder, Marker, 0);
    ::close(folder);
    return emptied && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

void RemoveByPath(const char* path) {
    FolderRemoval::AtPath(path, RemoveRunFolder);
}

QByteArray ReadSmallFile(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QByteArray();
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return got > 0 ? QByteArray(buffer, static_cast<qsizetype>(got)) : QByteArray();
}

QByteArray BootId() {
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The start time in clock ticks after boot (field 22 of /proc/<pid>/stat); empty when the process
// is not there. The fields are counted after the command name, which may hold spaces.
QByteArray StartTime(const QByteArray& pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray stat = file.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the name: state is field 3, so the start time is at index 22 - 3.
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

bool ProcessIsGone(const QByteArray& marker) {
    const QList<QByteArray> parts = marker.trimmed().split(' ');
    if (parts.size() != 4 || parts.at(0) != MarkerTag)
        return false;
    if (parts.at(3) != BootId())
        return true;
    const QByteArray started = StartTime(parts.at(1));
    return started.isEmpty() || started != parts.at(2);
}

} // namespace

const char* RunFolder::MarkerName() {
    return Marker;
}

QByteArray RunFolder::MarkerForThisProcess() {
    const QByteArray pid = QByteArray::number(::getpid());
    return MarkerTag + ' ' + pid + ' ' + StartTime(pid) + ' ' + BootId() + '\n';
}

RunFolder::RunFolder(const QString& prefix) {
    QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(prefix + QStringLiteral("-XXXXXX")));
    if (!::mkdtemp(path.data()))
        return;
    const QByteArray marker = MarkerForThisProcess();
    const int fd =
        ::open((path + '/' + Marker).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, marker.constData(), static_cast<size_t>(marker.size())) ==
                                        static_cast<ssize_t>(marker.size());
    if (fd >= 0)
        ::close(fd);
    if (!written) {
        RemoveByPath(path.constData());
        return;
    }
    Slot = ClaimSlot(path);
    FolderPath = QFile::decodeName(path);
}

RunFolder::~RunFolder() {
    Remove();
}

void RunFolder::Remove() {
    if (FolderPath.isEmpty())
        return;
    // The slot stays claimed while the folder goes: a signal that ends the process meanwhile
    // finishes the removal instead of leaving half a folder.
    RemoveByPath(QFile::encodeName(FolderPath).constData());
    if (Slot >= 0)
        SlotStates[Slot].store(Free);
    Slot = -1;
    FolderPath.clear();
}

void RunFolder::RemoveAllNow() {
    for (int slot = 0; slot < SlotCount; ++slot) {
        int expected = Ready;
        if (SlotStates[slot].compare_exchange_strong(expected, Writing))
            RemoveByPath(SlotPaths[slot]);
    }
}

int RunFolder::RemoveStale(const QString& tempFolder) {
    const int temp = ::open(QFile::encodeName(tempFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temp < 0)
        return 0;
    const int listing = ::dup(temp);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    QList<QByteArray> stale;
    while (entries) {
        const dirent* entry = ::readdir(entries);
        if (!entry)
            break;
        if (std::strncmp(entry->d_name, "perukion-", 9) != 0)
            continue;
        struct stat info {};
        if (::fstatat(temp, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        const int folder = ::openat(temp, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        struct stat opened {};
        const bool same =
            ::fstat(folder, &opened) == 0 && opened.st_ino == info.st_ino && opened.st_uid == info.st_uid;
        if (same && ProcessIsGone(ReadSmallFile(folder, Marker)))
            stale << QByteArray(entry->d_name);
        ::close(folder);
    }
    if (entries)
        ::closedir(entries);
    else if (listing >= 0)
        ::close(listing);
    int removed = 0;
    for (const QByteArray& name : stale)
        removed += RemoveRunFolder(temp, name.constData()) ? 1 : 0;
    ::close(temp);
    return removed;
}

int RunFolder::RemoveStale() {
    return RemoveStale(QDir::tempPath());
}
