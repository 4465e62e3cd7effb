#include "cli/CliDispatch.h"
#include "cli/CliCommands.h"
#include "platform/ProgramFolder.h"

#include <functional>
#include <map>

namespace {

void Usage(QTextStream& err) {
    err << "使い方: perukion-cli [--home DIR] init|import|view|print|rename ...\n";
}

// The arguments after an optional --home DIR; false when --home has no folder.
bool SplitHome(QStringList arguments, QString& home, QStringList& rest) {
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("--home")) {
        if (arguments.size() < 2)
            return false;
        home = arguments.at(1);
        arguments = arguments.mid(2);
    }
    rest = arguments;
    return true;
}

} // namespace

namespace CliDispatch {

bool Paints(const QStringList& arguments) {
    QString home;
    QStringList rest;
    return SplitHome(arguments, home, rest) && !rest.isEmpty() && rest.first() == QStringLiteral("print");
}

int Run(const QStringList& arguments, const QString& toolFolder, QTextStream& out, QTextStream& err) {
    QString home;
    QStringList rest;
    if (!SplitHome(arguments, home, rest) || rest.isEmpty()) {
        Usage(err);
        return 1;
    }
    const std::map<QString, std::function<int(const CliContext&, const QStringList&)>> commands{
        {QStringLiteral("init"), RunInitCommand},     {QStringLiteral("import"), RunImportCommand},
        {QStringLiteral("view"), RunViewCommand},     {QStringLiteral("print"), RunPrintCommand},
        {QStringLiteral("rename"), RunRenameCommand},
    };
    const auto command = commands.find(rest.first());
    if (command == commands.end()) {
        Usage(err);
        return 1;
    }
    const QString folder = ProgramFolder::Resolve(home, toolFolder);
    CliContext context{folder, Settings::Load(folder), out, err};
    return command->second(context, rest.mid(1));
}

} // namespace CliDispatch
