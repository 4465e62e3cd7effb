#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// The whole of perukion-cli but its process: the arguments (without the program name) choose a
// subcommand, which runs against the program folder that --home or the tool's own folder names.
namespace CliDispatch {

// Whether the subcommand draws pages, so that the tool needs a QGuiApplication rather than a
// QCoreApplication.
bool Paints(const QStringList& arguments);
// Runs the subcommand and returns the process exit code: 0 done, 1 refused.
int Run(const QStringList& arguments, const QString& toolFolder, QTextStream& out, QTextStream& err);

} // namespace CliDispatch
