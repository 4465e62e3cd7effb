#pragma once

#include <QString>

// The files of the program folder. Always ends in "/"; ProgramFolderLocation says where it is.
namespace ProgramFolder {

QString Resolve(const QString& explicitFolder, const QString& programFileFolder);
QString StorePath(const QString& folder);
QString CompactionPath(const QString& folder);
QString CounterPath(const QString& folder);
QString ReportCopyPath(const QString& folder);
// Makes every file and folder that this process creates from now on private to its owner (0600,
// 0700): the program folder holds the user's sales. A stricter umask of the user's is kept.
void KeepNewFilesPrivate();
// The user's own umask, as it was before KeepNewFilesPrivate: for the files the user asks for.
unsigned UserUmask();
// Creates the folder with owner-only permissions when missing; returns false on failure.
bool Ensure(const QString& folder);

} // namespace ProgramFolder
