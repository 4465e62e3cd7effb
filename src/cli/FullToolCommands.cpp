#include "cli/FullToolCommands.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int RunInFullTool(const CliContext& context, const QStringList&) {
    // Beside the tool in a build folder; in the libexec folder once installed.
    const QString folder = QCoreApplication::applicationDirPath();
    QString path = folder + QStringLiteral("/perukion-cli-full");
    if (!QFile::exists(path))
        path = QDir::cleanPath(folder + QStringLiteral("/../libexec/perukion/perukion-cli-full"));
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
    // The full tool keeps the program folder's files private itself, and a file the user asks for
    // follows the umask the user started the tool with.
    ::umask(static_cast<mode_t>(ProgramFolder::UserUmask()));
    ::execv(argv.front(), argv.data());
    context.Err << "印刷とグラフに使うプログラムを起動できません: " << path << "\n";
    return 1;
}

int RunPrintCommand(const CliContext& context, const QStringList& arguments) {
    return RunInFullTool(context, arguments);
}

int RunFetchCommand(const CliContext& context, const QStringList& arguments) {
    return RunInFullTool(context, arguments);
}
