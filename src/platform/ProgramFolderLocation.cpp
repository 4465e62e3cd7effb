/*
 * Picks the program folder from several candidates and remembers which rule chose it. Locate takes
 * the first candidate that applies, and ForThisProgram feeds it the per-user folder from Qt. The
 * recorded reason then drives Describe and MayOfferNewStore.
 */
#include "platform/ProgramFolderLocation.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString AsFolder(const QString& path) {
    // A relative path is taken from the current directory. cleanPath drops a trailing slash except
    // for the root "/", hence the test before adding one.
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

ProgramFolderLocation ProgramFolderLocation::Locate(const QString& explicitFolder,
                                                    const QString& programFileFolder,
                                                    const QString& userDataFolder) {
    // A folder named by the user is taken without looking whether it exists or holds a store, so a
    // wrong one shows up later instead of silently giving way to another.
    if (!explicitFolder.isEmpty())
        return {AsFolder(explicitFolder), Source::CommandLine};
    const QString environment = qEnvironmentVariable("PERUKION_HOME");
    if (!environment.isEmpty())
        return {AsFolder(environment), Source::Environment};
    const QString programFolder = AsFolder(programFileFolder);
    // The store is looked for before the marker, so a build folder that already holds a store is
    // reported as ProgramFileFolder.
    if (QFileInfo::exists(ProgramFolder::StorePath(programFolder)))
        return {programFolder, Source::ProgramFileFolder};
    if (QFileInfo::exists(programFolder + BuildOutputMarker()))
        return {programFolder, Source::BuildOutput};
    return {AsFolder(userDataFolder), Source::UserData};
}

ProgramFolderLocation ProgramFolderLocation::ForThisProgram(const QString& explicitFolder,
                                                            const QString& programFileFolder) {
    // Qt builds this path from the application's and organisation's names, so these must be set
    // before the call.
    return Locate(explicitFolder, programFileFolder,
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString ProgramFolderLocation::Describe() const {
    switch (Why) {
    case Source::CommandLine:
        return QStringLiteral("--home で指定されたフォルダです。");
    case Source::Environment:
        return QStringLiteral("環境変数 PERUKION_HOME で指定されたフォルダです。");
    case Source::ProgramFileFolder:
        return QStringLiteral("データ保管用ファイルがある、プログラムファイルのフォルダです。");
    case Source::BuildOutput:
        return QStringLiteral("ビルドの出力フォルダ（プログラムファイルのフォルダ）です。");
    case Source::UserData:
        return QStringLiteral("ユーザーごとのデータフォルダです。");
    }
    return {};
}
