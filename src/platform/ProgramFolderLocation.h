#pragma once

#include <QString>

// Where the program folder is and why: a folder named by the user, the program file's own
// folder for a portable or build-folder program, or the per-user data folder of an installed one.
struct ProgramFolderLocation {
    enum class Source { CommandLine, Environment, ProgramFileFolder, BuildOutput, UserData };

    QString Folder; // always ends in "/"
    Source Why = Source::ProgramFileFolder;

    // The marker that CMake leaves in the build's own output folder.
    static QString BuildOutputMarker() { return QStringLiteral(".perukion-build-output"); }

    // In this order: the folder given (--home), PERUKION_HOME, the program file's folder when it
    // holds a store or is the build's output folder, otherwise the per-user data folder.
    static ProgramFolderLocation Locate(const QString& explicitFolder, const QString& programFileFolder,
                                        const QString& userDataFolder);
    // Locate with the environment and the per-user data folder of this application.
    static ProgramFolderLocation ForThisProgram(const QString& explicitFolder,
                                                const QString& programFileFolder);

    // A folder that the user named or that belongs to an installed program may get a new
    // store after asking; in a portable or build folder a missing store is a fault to report.
    bool MayOfferNewStore() const { return Why != Source::ProgramFileFolder && Why != Source::BuildOutput; }
    QString Describe() const;
};
