/*
 * Creates the store file in the program folder, with the database password from the settings, and
 * refuses with exit code 1 if one is already there.
 */
#include "cli/CliCommands.h"
#include "platform/ProgramFolder.h"
#include "store/NewStore.h"

#include <QFileInfo>

int RunInitCommand(const CliContext& context, const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        context.Err << "使い方: perukion-cli [--home DIR] init\n";
        return 1;
    }
    const QString storePath = ProgramFolder::StorePath(context.ProgramFolder);
    if (QFileInfo::exists(storePath)) {
        context.Err << "データ保管用ファイルは既にあります: " << storePath << "\n";
        return 1;
    }
    // The result holds a text only when the creation failed, so a true condition is the error
    // path.
    if (const auto error =
            NewStore::CreateInFolder(context.ProgramFolder, context.AppSettings.DatabasePassword)) {
        context.Err << *error << "\n";
        return 1;
    }
    context.Out << "データ保管用ファイルを作りました: " << storePath << "\n";
    return 0;
}
