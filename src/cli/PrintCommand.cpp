#include "cli/CliCommands.h"

int RunPrintCommand(const CliContext& context, const QStringList& arguments) {
    Q_UNUSED(arguments);
    context.Err << "このコマンドはまだ使えません。\n";
    return 1;
}
