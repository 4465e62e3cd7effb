#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>

// The program folder's files that hold the user's logins and sales, made private again when they
// came in readable by others: `cp` keeps a store's 0644, and its -wal and -shm follow it. Only the
// top level of the program's own folders is touched, never anything below it, and never a file
// through a symbolic link.
namespace PrivateFiles {

struct Outcome {
    // Paths relative to the program folder ("." for the folder itself).
    QStringList Tightened;
    // Files whose group or other bits stay after chmod (a FAT stick, a read-only mount).
    QStringList Unchangeable;
    // Set when the store or its journal belongs to another account: the program must not use it.
    std::optional<QString> Message;

    // One message for the user, or empty when there is nothing to say.
    QString TightenedText() const;
    QString UnchangeableText() const;
};

// Every file and folder named above that belongs to user and has a group or other bit loses
// them; the program folder too unless it is homeFolder.
Outcome Secure(const QString& programFolder, uid_t user, const QString& homeFolder);
// The same for this process's user and home folder.
Outcome SecureForThisUser(const QString& programFolder);

// Secures the folder for this user and tells what was done, each thing once: tell gets the text and
// whether it is a warning. Returns the refusal when the store belongs to another account.
std::optional<QString> SecureAndTell(const QString& programFolder,
                                     const std::function<void(const QString& text, bool warning)>& tell);

// Whether the user was already told that this folder cannot be made private, and noting that he
// was: the warning is given once, not at every start from a FAT stick.
bool UnchangeableWarned(const QString& programFolder);
void NoteUnchangeableWarned(const QString& programFolder);

} // namespace PrivateFiles
