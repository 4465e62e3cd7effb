#pragma once

#include "program/Clock.h"
#include "program/Settings.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What every subcommand of perukion-cli gets: the program folder, its settings and the two
// output streams. Each returns the process exit code: 0 done, 1 refused.
class PrinterChoice;

struct CliContext {
    QString ProgramFolder;
    Settings AppSettings;
    QTextStream& Out;
    QTextStream& Err;
    // Where every subcommand takes the date from.
    Clock Now = SystemClock();
    // The tool's own program, to start its background work with; empty when the command runs
    // inside another program, which then does that work itself.
    QString ToolPath = QString();
};

int RunInitCommand(const CliContext& context, const QStringList& arguments);
int RunImportCommand(const CliContext& context, const QStringList& arguments);
int RunViewCommand(const CliContext& context, const QStringList& arguments);
int RunPrintCommand(const CliContext& context, const QStringList& arguments);
// The same on the given printers rather than the system's.
int RunPrintCommandOn(const CliContext& context, const QStringList& arguments, const PrinterChoice& printers);
int RunRenameCommand(const CliContext& context, const QStringList& arguments);
int RunEndingsCommand(const CliContext& context, const QStringList& arguments);
int RunUndoCommand(const CliContext& context, const QStringList& arguments);
int RunImportsCommand(const CliContext& context, const QStringList& arguments);
int RunImportOtherCommand(const CliContext& context, const QStringList& arguments);
int RunMappingCommand(const CliContext& context, const QStringList& arguments);
int RunSecretsCommand(const CliContext& context, const QStringList& arguments);
int RunFetchCommand(const CliContext& context, const QStringList& arguments);
int RunScheduleCommand(const CliContext& context, const QStringList& arguments);
int RunBackupsCommand(const CliContext& context, const QStringList& arguments);
int RunRestoreCommand(const CliContext& context, const QStringList& arguments);
int RunBackupCommand(const CliContext& context, const QStringList& arguments);
