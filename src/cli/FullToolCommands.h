#pragma once

#include "cli/CliCommands.h"

// The subcommands that perukion-cli leaves to perukion-cli-full beside it (print, chart), so that
// its own start loads no painting or window library: the full tool takes over this process with
// the same arguments, streams and exit code. perukion-cli's RunPrintCommand is this as well.
int RunInFullTool(const CliContext& context, const QStringList& arguments);
