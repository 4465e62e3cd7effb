/*
 * Keeps the earlier dl.csv under a second name while the object lives. The destructor drops that
 * name after Keep; otherwise it renames it back, or removes dl.csv when no second name was made.
 */
#include "import/ReportCopyGuard.h"

#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

ReportCopyGuard::ReportCopyGuard(QString programFolder)
    : CopyPath(ProgramFolder::ReportCopyPath(programFolder)) {
    if (!QFileInfo(CopyPath).isFile())
        return;
    // A second name costs nothing and survives the new copy's rename over the first one.
    const QString earlier = CopyPath + QStringLiteral(".before");
    // A name left by an earlier run goes first, since link fails when the new name exists.
    QFile::remove(earlier);
    if (::link(QFile::encodeName(CopyPath).constData(), QFile::encodeName(earlier).constData()) == 0 ||
        QFile::copy(CopyPath, earlier))
        Earlier = earlier;
}

ReportCopyGuard::~ReportCopyGuard() {
    if (Kept) {
        if (!Earlier.isEmpty())
            QFile::remove(Earlier);
        return;
    }
    if (Earlier.isEmpty())
        QFile::remove(CopyPath);
    else
        std::rename(QFile::encodeName(Earlier).constData(), QFile::encodeName(CopyPath).constData());
}

void ReportCopyGuard::Keep() {
    Kept = true;
}
