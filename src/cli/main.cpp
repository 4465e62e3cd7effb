#include "cli/CliCommands.h"
#include "platform/FontSubstitutions.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// The tool's own messages are its output; Qt's notes about the environment (such as a missing
// runtime folder) would only mix into them, so only Qt's critical messages get through.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void Usage(QTextStream& err) {
    err << "使い方: perukion-cli [--home DIR] init|import|undo|imports|view|print|rename ...\n";
}

} // namespace

int main(int argc, char* argv[]) {
    // The tool draws pages and fonts without a screen.
    qInstallMessageHandler(KeepQtQuiet);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FontSubstitutions::Install();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList arguments = QApplication::arguments().mid(1);
    QString home;
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("--home")) {
        if (arguments.size() < 2) {
            Usage(err);
            return 1;
        }
        home = arguments.at(1);
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty()) {
        Usage(err);
        return 1;
    }
    const std::map<QString, std::function<int(const CliContext&, const QStringList&)>> commands{
        {QStringLiteral("init"), RunInitCommand},       {QStringLiteral("import"), RunImportCommand},
        {QStringLiteral("view"), RunViewCommand},       {QStringLiteral("print"), RunPrintCommand},
        {QStringLiteral("rename"), RunRenameCommand},   {QStringLiteral("undo"), RunUndoCommand},
        {QStringLiteral("imports"), RunImportsCommand},
    };
    const auto command = commands.find(arguments.first());
    if (command == commands.end()) {
        Usage(err);
        return 1;
    }
    const QString folder =
        ProgramFolder::Resolve(home, QFileInfo(QApplication::applicationFilePath()).absolutePath());
    CliContext context{folder, Settings::Load(folder), out, err};
    return command->second(context, arguments.mid(1));
}
