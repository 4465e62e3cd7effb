#include "app/frmMain.h"

#include "platform/Settings.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

frmMain::frmMain(StoreDb& store, const Settings& settings, UserDialogs& dialogs, QString programFolder,
                 QWidget* parent)
    : QWidget(parent), Store(store), AppSettings(settings), Dialogs(dialogs),
      AppFolder(std::move(programFolder)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ペルキオン"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(Twips::ToPixels(9525), Twips::ToPixels(6675));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
