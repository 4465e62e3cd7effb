#pragma once

#include <QString>

// The folder that holds every file of the program: PERUKION_HOME when set, else the folder
// of the program file. Always ends in "/".
namespace ProgramFolder {

QString Resolve(const QString& explicitFolder, const QString& programFileFolder);
QString StorePath(const QString& folder);
QString CompactionPath(const QString& folder);
QString CounterPath(const QString& folder);
QString ReportCopyPath(const QString& folder);
// Creates the folder with owner-only permissions when missing; returns false on failure.
bool Ensure(const QString& folder);

} // namespace ProgramFolder
