#pragma once

#include <QString>

// The files of the program folder. Always ends in "/"; ProgramFolderLocation says where it is.
namespace ProgramFolder {

QString Resolve(const QString& explicitFolder, const QString& programFileFolder);
QString StorePath(const QString& folder);
QString CompactionPath(const QString& folder);
QString CounterPath(const QString& folder);
QString ReportCopyPath(const QString& folder);
// Creates the folder with owner-only permissions when missing; returns false on failure.
bool Ensure(const QString& folder);

} // namespace ProgramFolder
