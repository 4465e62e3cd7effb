#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>
#include <vector>

// The subcommands that perukion-cli leaves to perukion-cli-full beside it, so that its own start
// loads no painting or window library. The full tool takes over this process with the same
// arguments, streams and exit code.
namespace {

int RunInFullTool(const CliContext& context) {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/perukion-cli-full");
    QList<QByteArray> arguments;
    arguments << QFile::encodeName(path);
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments << argument.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    context.Out.flush();
    context.Err.flush();
    ::execv(argv.front(), argv.data());
    context.Err << "印刷に使うプログラムを起動できません: " << path << "\n";
    return 1;
}

} // namespace

int RunPrintCommand(const CliContext& context, const QStringList&) {
    return RunInFullTool(context);
}
