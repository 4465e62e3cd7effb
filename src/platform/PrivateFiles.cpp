/*
 * Checks who owns the store, then takes group and other access from a fixed list of files and
 * folders. Secure does both and collects an Outcome: a foreign store ends it with a Message before
 * any mode is changed, otherwise Tighten handles each entry and its result is sorted into two
 * lists. SecureAndTell turns that Outcome into messages and uses a marker file in the program
 * folder to remember that the warning was given.
 */
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the existence of this file counts; nothing is written into it.
const QString WarnedMarker = QStringLiteral(".perukion-unprotected-warned");

// The files that hold a login or a sale, and the folders that the program itself makes. The
// profiles keep cookies of the logins; the folders are made private at the top only.
const QStringList& PrivateFileNames() {
    // The order matters: Secure takes the first three names as the store and its journals when it
    // checks the owner.
    static const QStringList names{
        QStringLiteral("afdata.mdb"),     QStringLiteral("afdata.mdb-wal"), QStringLiteral("afdata.mdb-shm"),
        QStringLiteral("buf_afdata.mdb"), QStringLiteral("dl.csv"),         QStringLiteral("perukion.ini"),
        QStringLiteral("cnt.txt"),
    };
    return names;
}

const QStringList& PrivateFolderNames() {
    static const QStringList names{
        QStringLiteral("data"),
        QStringLiteral("backups"),
        QStringLiteral("browser-profile"),
        QStringLiteral("browser-profile-fetch"),
        QStringLiteral("firefox-profile"),
    };
    return names;
}

// An account without a passwd entry is shown by number, as "UID 1001".
QString AccountName(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("UID %1").arg(uid);
}

// AlreadyPrivate also stands for an entry that is missing, cannot be opened or is of the wrong
// kind: in each case there is nothing to report.
enum class Tightening { AlreadyPrivate, Tightened, Unchangeable, NotOurs };

// Opened without following a link, so that a link placed in the folder cannot turn the chmod
// onto another file; a FIFO does not block the open.
Tightening Tighten(const QString& path, uid_t user, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return Tightening::AlreadyPrivate;
    struct stat info {};
    Tightening result = Tightening::AlreadyPrivate;
    if (::fstat(fd, &info) != 0 || (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))) {
        result = Tightening::AlreadyPrivate;
    } else if (info.st_uid != user) {
        result = Tightening::NotOurs;
    } else if ((info.st_mode & 077) != 0) {
        // A FAT file system may answer the chmod with success and keep the bits: look again.
        const bool changed = ::fchmod(fd, info.st_mode & 07700 & ~mode_t(07000)) == 0 &&
                             ::fstat(fd, &info) == 0 && (info.st_mode & 077) == 0;
        // A file of 0644 is set to 0600 and a folder of 0755 to 0700: the owner's bits stay as
        // they were, and setuid, setgid and sticky bits go.
        result = changed ? Tightening::Tightened : Tightening::Unchangeable;
    }
    ::close(fd);
    return result;
}

// Canonical paths make a link to the folder equal to the folder itself. A missing path yields an
// empty one, so two missing folders do not count as the same.
bool SameFolder(const QString& one, const QString& other) {
    const QString a = QFileInfo(one).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(other).canonicalFilePath();
}

} // namespace

namespace PrivateFiles {

QString Outcome::TightenedText() const {
    if (Tightened.isEmpty())
        return QString();
    return QStringLiteral(
               "ほかのアカウントからも読めた次のファイル・フォルダを、本人だけが使えるようにしました。\r\n") +
           Tightened.join(QStringLiteral("、"));
}

QString Outcome::UnchangeableText() const {
    if (Unchangeable.isEmpty())
        return QString();
    return QStringLiteral(
               "次のファイル・フォルダは、ほかのアカウントからも読める状態のままです"
               "（このフォルダのある場所では、アクセス権を変えられません）。\r\n%1\r\n"
               "ID・パスワードや売上データを守るには、プログラムのフォルダを自分のホームフォルダの中など、"
               "アクセス権を設定できる場所に置いてください。")
        .arg(Unchangeable.join(QStringLiteral("、")));
}

Outcome Secure(const QString& programFolder, uid_t user, const QString& homeFolder) {
    Outcome outcome;
    const QDir folder(programFolder);
    // SQLite follows a link to the store, so its owner is looked up through one.
    for (const QString& name : PrivateFileNames().mid(0, 3)) {
        struct stat info {};
        // A file that does not exist fails the stat and is passed over, so a folder without a
        // store or journal is no refusal.
        if (::stat(QFile::encodeName(folder.filePath(name)).constData(), &info) == 0 && info.st_uid != user) {
            outcome.Message =
                QStringLiteral(
                    "データ保管用ファイル（%1）は、ほかのアカウント（%2）のものなので使いません。\r\n"
                    "そのアカウントのファイルには、ほかのアカウントが書き込んだり、読み取ったりできます。"
                    "自分のアカウントでコピーし直してから使ってください。")
                    .arg(QDir::toNativeSeparators(folder.filePath(name)), AccountName(info.st_uid));
            return outcome;
        }
    }
    // AlreadyPrivate and NotOurs are dropped here, so another account's file outside the store's
    // three is left alone without a word.
    const auto note = [&outcome](Tightening done, const QString& shown) {
        if (done == Tightening::Tightened)
            outcome.Tightened << shown;
        else if (done == Tightening::Unchangeable)
            outcome.Unchangeable << shown;
    };
    // The program folder is listed by its full path, the entries below by their bare names,
    // folders with a slash at the end.
    if (!SameFolder(programFolder, homeFolder))
        note(Tighten(folder.absolutePath(), user, true), QDir::toNativeSeparators(folder.absolutePath()));
    for (const QString& name : PrivateFileNames())
        note(Tighten(folder.filePath(name), user, false), name);
    for (const QString& name : PrivateFolderNames())
        note(Tighten(folder.filePath(name), user, true), name + u'/');
    return outcome;
}

// The effective user is taken because chmod is permitted by that one.
Outcome SecureForThisUser(const QString& programFolder) {
    return Secure(programFolder, ::geteuid(), QDir::homePath());
}

// The refusal is returned and not passed to tell. Tightened entries need no marker, since the next
// run finds them private already; those that cannot be changed would turn up at every run, so
// their warning depends on the marker, written only after tell has returned.
std::optional<QString> SecureAndTell(const QString& programFolder,
                                     const std::function<void(const QString& text, bool warning)>& tell) {
    const Outcome outcome = SecureForThisUser(programFolder);
    if (outcome.Message)
        return outcome.Message;
    if (!outcome.Tightened.isEmpty())
        tell(outcome.TightenedText(), false);
    if (!outcome.Unchangeable.isEmpty() && !UnchangeableWarned(programFolder)) {
        tell(outcome.UnchangeableText(), true);
        NoteUnchangeableWarned(programFolder);
    }
    return std::nullopt;
}

bool UnchangeableWarned(const QString& programFolder) {
    return QFileInfo::exists(QDir(programFolder).filePath(WarnedMarker));
}

void NoteUnchangeableWarned(const QString& programFolder) {
    QFile marker(QDir(programFolder).filePath(WarnedMarker));
    // Opening for writing creates the file. If that fails, no marker exists and the warning comes
    // again next time.
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
}

} // namespace PrivateFiles
