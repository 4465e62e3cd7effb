#pragma once

#include "cli/CliCommands.h"

// perukion-cli chart: a view's chart as a PNG file, drawn without a screen. Qt Charts draws
// through Qt Widgets' graphics view, so this is the one subcommand that needs a QApplication.
int RunChartCommand(const CliContext& context, const QStringList& arguments);
