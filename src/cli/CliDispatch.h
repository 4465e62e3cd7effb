#pragma once

#include "cli/CliCommands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <map>

// The whole of perukion-cli but its process: the arguments (without the program name) choose a
// subcommand, which runs against the program folder that --home or the tool's own folder names.
namespace CliDispatch {

// Whether the subcommand draws pages, so that the tool needs a QGuiApplication rather than a
// QCoreApplication.
bool Paints(const QStringList& arguments);
// Whether the subcommand draws a chart, whose graphics scene needs a QApplication.
bool NeedsWidgets(const QStringList& arguments);

using Command = std::function<int(const CliContext&, const QStringList&)>;

// Runs the subcommand and returns the process exit code: 0 done, 1 refused. The subcommands that
// need Qt Widgets (chart) come from the tool's own program, which links them.
int Run(const QStringList& arguments, const QString& toolFolder, QTextStream& out, QTextStream& err,
        const std::map<QString, Command>& widgetCommands = {});

} // namespace CliDispatch
