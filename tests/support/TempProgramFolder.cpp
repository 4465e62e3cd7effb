/*
 * Gives a test a uniquely named program folder and, on request, a new store in it. The store is
 * created and opened with the same password, taken from TestSettings. Paths are built by plain
 * joining, which relies on Path ending in a slash.
 */
#include "support/TempProgramFolder.h"

#include "platform/ProgramFolder.h"
#include "store/BackupLock.h"
#include "support/SharedTempFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString FolderTemplate(TempProgramFolder::Reach reach) {
    const QString base =
        reach == TempProgramFolder::Reach::OtherAccounts ? SharedTempFolder::Path() : QDir::tempPath();
    return base + u'/' + QCoreApplication::applicationName() + QStringLiteral("-XXXXXX");
}

} // namespace

TempProgramFolder::TempProgramFolder(bool withStore, Reach reach) : Dir(FolderTemplate(reach)) {
    if (withStore) {
        const std::optional<QString> error =
            StoreDb::CreateNew(ProgramFolder::StorePath(Path()), TestSettings.DatabasePassword);
        EXPECT_FALSE(error) << error->toStdString();
    }
}

TempProgramFolder::~TempProgramFolder() {
    // Must happen in the destructor's body: Dir is destroyed after it, and that removes the
    // folder.
    WaitForBackground();
}

bool TempProgramFolder::WaitForBackground() const {
    const QString backups = File(QStringLiteral("backups/"));
    // Without a backups folder there is nothing to wait for. Otherwise the lock is tried for up to
    // 60 seconds, through a temporary that is gone when the function returns.
    return !QFileInfo::exists(backups) || BackupLock(backups, std::chrono::seconds(60)).Held();
}

QString TempProgramFolder::Path() const {
    return Dir.path() + u'/';
}

QString TempProgramFolder::File(const QString& name) const {
    return Path() + name;
}

void TempProgramFolder::WriteIni(const QByteArray& text) const {
    QFile ini(File(QStringLiteral("perukion.ini")));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size())
        << ini.errorString().toStdString();
}

std::unique_ptr<StoreDb> TempProgramFolder::OpenStore() const {
    StoreDb::OpenResult opened =
        StoreDb::Open(ProgramFolder::StorePath(Path()), TestSettings.DatabasePassword);
    // The expectation does not stop the test, so a caller gets null after a failed open.
    EXPECT_TRUE(opened.Store) << StoreDb::DescribeOpenError(opened.Error).toStdString() << " "
                              << opened.Detail.toStdString();
    return std::move(opened.Store);
}
