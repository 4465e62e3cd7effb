#pragma once

#include "Interleaved.h"

#include <QString>

// The day's backup of a generated store as the program makes it (a copy of one moment, checked
// while it is made, synced, its description files linked) beside the least a durable copy costs:
// the online backup API in one step and an fsync, unchecked. Its own row, never inside an
// import's ratio.
RatioRow DailyBackupRow(const QString& storeFolder, const QString& measure);

// After a run of the tool with --home FOLDER: until the day's backup that it started in the
// background has ended, so that the copy never runs beside the next measured run. Untimed.
void WaitForBackgroundBackup(const QStringList& toolArguments);
