/*
 * Checks the order in which the program's folder is chosen: a named folder, the environment
 * variable, the folder of the program file if it holds a store or the build marker, and last the
 * user data folder. Each case sets the variable, calls Locate and compares the reason, the folder
 * and whether a new store may be offered.
 */
#include "platform/ProgramFolderLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Source = ProgramFolderLocation::Source;

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(ProgramFolderLocation, FollowsTheNamedFolderThenTheProgramFileFolderThenTheUserDataFolder) {
    QTemporaryDir root;
    const QString base = root.path() + u'/';
    for (const char* folder : {"named", "environment", "portable", "build", "installed", "user"})
        ASSERT_TRUE(QDir().mkpath(base + QString::fromLatin1(folder)));
    // The folders called named and installed stay empty. The first is still chosen when asked for,
    // while the second is passed over in favour of the user data folder.
    Touch(base + QStringLiteral("environment/afdata.mdb"));
    Touch(base + QStringLiteral("portable/afdata.mdb"));
    Touch(base + QStringLiteral("build/") + ProgramFolderLocation::BuildOutputMarker());
    // This path does not exist, and Locate must return it all the same.
    const QString userData = base + QStringLiteral("user/not-yet/perukion");

    struct Case {
        const char* Explicit;
        const char* Environment;
        const char* ProgramFileFolder;
        Source Why;
        QString Folder;
        bool OffersNewStore;
    } cases[] = {
        {"named", "environment", "portable", Source::CommandLine, base + "named/", true},
        {"", "environment", "portable", Source::Environment, base + "environment/", true},
        {"", "named", "portable", Source::Environment, base + "named/", true},
        {"", "", "portable", Source::ProgramFileFolder, base + "portable/", false},
        {"", "", "build", Source::BuildOutput, base + "build/", false},
        {"", "", "installed", Source::UserData, userData + u'/', true},
    };
    // The variable belongs to the whole process. A null array means it was unset, which differs
    // from set but empty, and the end of the test restores whichever it was.
    const QByteArray saved = qgetenv("PERUKION_HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Explicit) + "|" + c.Environment + "|" + c.ProgramFileFolder);
        if (*c.Environment)
            qputenv("PERUKION_HOME", (base + QString::fromLatin1(c.Environment)).toLocal8Bit());
        else
            qunsetenv("PERUKION_HOME");
        const QString named = *c.Explicit ? base + QString::fromLatin1(c.Explicit) : QString();
        const ProgramFolderLocation location =
            ProgramFolderLocation::Locate(named, base + QString::fromLatin1(c.ProgramFileFolder), userData);
        EXPECT_EQ(location.Why, c.Why);
        EXPECT_EQ(location.Folder, c.Folder);
        EXPECT_EQ(location.MayOfferNewStore(), c.OffersNewStore);
        EXPECT_FALSE(location.Describe().isEmpty());
    }
    if (saved.isNull())
        qunsetenv("PERUKION_HOME");
    else
        qputenv("PERUKION_HOME", saved);
}
