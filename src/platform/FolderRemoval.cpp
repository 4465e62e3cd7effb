/*
 * Deletes folder trees relative to open folder descriptors. RemoveEntry and Empty call each other:
 * one opens a subfolder and has it emptied, the other hands each entry back, until the emptied
 * folder itself can be removed. AtPath turns a path into the parent descriptor and name they work
 * on, and InBackground runs that in a detached process, or in the caller when the first fork
 * fails. An entry already gone counts as removed.
 */
#include "platform/FolderRemoval.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace FolderRemoval {

namespace {

// The fixed head of a getdents64 record; the name follows it.
struct DirectoryEntryHead {
    ino64_t Inode;
    off64_t Offset;
    unsigned short Length;
    unsigned char Type;
};

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

bool RemoveFolder(int parent, const char* name) {
    return RemoveEntry(parent, name, DT_DIR);
}

} // namespace

void AtPath(const char* path, bool (*remove)(int parent, const char* name)) {
    char parent[PATH_MAX];
    const size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof parent)
        return;
    std::memcpy(parent, path, length + 1);
    char* slash = std::strrchr(parent, '/');
    // A path without a slash or ending in one, such as "/a/b/", names no last entry, so nothing is
    // removed.
    if (!slash || slash[1] == 0)
        return;
    *slash = 0;
    // For "/x" the cut leaves an empty parent, so the root is opened instead.
    const int parentFd = ::open(slash == parent ? "/" : parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return;
    remove(parentFd, slash + 1);
    ::close(parentFd);
}

bool Empty(int folder, const char* keep) {
    // Removing entries while the folder is being listed can disturb the listing, so a pass that
    // removed some but not all starts again from the top, eight times at most.
    for (int pass = 0; pass < 8; ++pass) {
        bool removedAny = false;
        bool left = false;
        ::lseek(folder, 0, SEEK_SET);
        // The records are read in place, and their 64-bit fields need this alignment.
        alignas(8) char buffer[4096];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (long offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const DirectoryEntryHead*>(buffer + offset);
                // The name starts at byte 19 (8 + 8 + 2 + 1); sizeof the head would give 24
                // because of padding.
                const char* name = buffer + offset + offsetof(DirectoryEntryHead, Type) + 1;
                offset += entry->Length;
                if (IsDotOrDotDot(name) || (keep && std::strcmp(name, keep) == 0))
                    continue;
                if (RemoveEntry(folder, name, entry->Type))
                    removedAny = true;
                else
                    left = true;
            }
        }
        if (!left)
            return true;
        if (!removedAny)
            return false;
    }
    return false;
}

bool RemoveEntry(int parent, const char* name, unsigned char type) {
    // The type may also be unknown to the file system: unlinkat then fails on a folder with EISDIR
    // or EPERM, and the folder branch below takes over.
    if (type != DT_DIR) {
        if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT)
            return true;
        if (errno != EISDIR && errno != EPERM)
            return false;
    }
    const int child = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0)
        return errno == ENOENT;
    // The result is not needed: if anything is left, the removal of the folder below fails and
    // reports it.
    Empty(child, nullptr);
    ::close(child);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

void InBackground(const QStringList& folders) {
    if (folders.isEmpty())
        return;
    // Everything the new process reads is made before it exists: it only makes system calls.
    std::vector<QByteArray> paths;
    for (const QString& folder : folders)
        paths.push_back(QFile::encodeName(folder));
    const pid_t child = ::fork();
    if (child < 0) {
        // No process to do it in: the caller's own wait is better than files left behind.
        for (const QByteArray& path : paths)
            AtPath(path.constData(), RemoveFolder);
        return;
    }
    if (child == 0) {
        // A session of its own, and a second fork so that nobody needs to wait for its end.
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
            ::sigaction(signal, &plain, nullptr);
        // The standard streams are pointed at /dev/null before every descriptor from 3 up is
        // closed, this one included.
        const int null = ::open("/dev/null", O_RDWR);
        for (int stream = 0; stream < 3; ++stream)
            ::dup2(null, stream);
        ::close_range(3, ~0U, 0);
        for (const QByteArray& path : paths)
            AtPath(path.constData(), RemoveFolder);
        ::_exit(0);
    }
    int status = 0;
    // Only the short-lived first child is reaped here; a signal may interrupt the wait, which then
    // resumes.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace FolderRemoval
