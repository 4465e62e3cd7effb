#pragma once

#include "platform/Settings.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What every subcommand of perukion-cli gets: the program folder, its settings and the two
// output streams. Each returns the process exit code: 0 done, 1 refused.
struct CliContext {
    QString ProgramFolder;
    Settings AppSettings;
    QTextStream& Out;
    QTextStream& Err;
};

int RunInitCommand(const CliContext& context, const QStringList& arguments);
int RunImportCommand(const CliContext& context, const QStringList& arguments);
int RunViewCommand(const CliContext& context, const QStringList& arguments);
int RunPrintCommand(const CliContext& context, const QStringList& arguments);
int RunRenameCommand(const CliContext& context, const QStringList& arguments);
int RunUndoCommand(const CliContext& context, const QStringList& arguments);
int RunImportsCommand(const CliContext& context, const QStringList& arguments);
int RunImportOtherCommand(const CliContext& context, const QStringList& arguments);
int RunMappingCommand(const CliContext& context, const QStringList& arguments);
