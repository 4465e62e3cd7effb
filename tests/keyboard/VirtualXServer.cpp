/*
 * Starts Xvfb, learns which display it took and loads a font resolution into its resources. The
 * constructor leaves either a display name or a reason for failing, not both, so a caller checks
 * the reason before it sets a DPI or hands the display to another process. The server lives as
 * long as the object.
 */
#include "VirtualXServer.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

VirtualXServer::VirtualXServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xrdb")).isEmpty()) {
        Why = QStringLiteral("Xvfb or xrdb is not installed (packages xvfb, x11-xserver-utils)");
        return;
    }
    // -displayfd 1: the server picks a free display and writes its number to its output once it
    // takes connections; -noreset keeps the resources when the last client leaves.
    Server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("3200x2000x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    // The number can arrive in pieces, so reading goes on to the newline. A server that exits or
    // stays silent for 20 seconds ends the loop, and empty output then fails toInt below.
    QByteArray number;
    while (!number.contains('\n') && Server.waitForReadyRead(20000))
        number += Server.readAllStandardOutput();
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        Why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(Server.readAllStandardError());
        return;
    }
    DisplayName = QStringLiteral(":%1").arg(display);
}

VirtualXServer::~VirtualXServer() {
    if (Server.state() == QProcess::NotRunning)
        return;
    Server.terminate();
    if (!Server.waitForFinished(5000)) {
        Server.kill();
        Server.waitForFinished(5000);
    }
}

bool VirtualXServer::SetDpi(int dpi) {
    QProcess xrdb;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), DisplayName);
    xrdb.setProcessEnvironment(environment);
    xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
    xrdb.write(QStringLiteral("Xft.dpi: %1\n").arg(dpi).toLatin1());
    // xrdb reads its input to the end, so without this close it would not finish.
    xrdb.closeWriteChannel();
    return xrdb.waitForFinished(20000) && xrdb.exitStatus() == QProcess::NormalExit && xrdb.exitCode() == 0;
}
