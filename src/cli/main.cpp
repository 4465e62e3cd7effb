#include "cli/CliDispatch.h"
#include "platform/ProgramFolder.h"
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>

// perukion-cli-full paints; perukion-cli links no painting library and hands those subcommands on.
#ifdef PERUKION_CLI_FULL
#include "cli/ChartCommand.h"
#include "platform/FontSubstitutions.h"

#include <QApplication>
#include <QGuiApplication>
#else
#include "cli/FullToolCommands.h"
#endif

namespace {

// The tool's own messages are its output; Qt's notes about the environment (such as a missing
// runtime folder) would only mix into them, so only Qt's critical messages get through.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(KeepQtQuiet);
    ProgramFolder::KeepNewFilesPrivate();
    // A name or path that is not UTF-8 would reach the store with its bytes replaced.
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(QByteArrayView(argv[i]));
        if (utf8.hasError()) {
            std::fprintf(stderr, "%d番目の引数に UTF-8 として読めない文字があるため、実行できません。\n", i);
            return 1;
        }
    }
    std::unique_ptr<QCoreApplication> application;
#ifdef PERUKION_CLI_FULL
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Only printing and charts draw pages and fonts, without a screen. A chart's graphics scene
    // needs Qt Widgets.
    if (CliDispatch::Paints(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (CliDispatch::NeedsWidgets(arguments))
            application = std::make_unique<QApplication>(argc, argv);
        else
            application = std::make_unique<QGuiApplication>(argc, argv);
        FontSubstitutions::Install();
    }
    const std::map<QString, CliDispatch::Command> widgetCommands{{QStringLiteral("chart"), RunChartCommand}};
#else
    const std::map<QString, CliDispatch::Command> widgetCommands{{QStringLiteral("chart"), RunInFullTool}};
#endif
    // The rest needs no GUI at all.
    if (!application)
        application = std::make_unique<QCoreApplication>(argc, argv);
    // The per-user data folder is named after the application alone, as the program's is.
    QCoreApplication::setApplicationName(QStringLiteral("perukion"));
    // Qt's own texts in the tool's language too.
    const auto qtJapanese = QtTranslation::InstallJapanese();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = CliDispatch::Run(QCoreApplication::arguments().mid(1),
                                      QFileInfo(QCoreApplication::applicationFilePath()).absolutePath(), out,
                                      err, widgetCommands);
#ifdef PERUKION_CLI_FULL
    return code;
#else
    // Every command has closed its store by now (a writing one before it returned, so that nothing
    // it committed is left in the -wal alone) and ended what it started: once the output is out,
    // the plain tool ends without Qt's teardown, which costs a quick command about as much as its
    // own work. The full tool (browsers, printing) ends the usual way.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    std::_Exit(code);
#endif
}
