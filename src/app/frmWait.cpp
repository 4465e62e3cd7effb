#include "app/frmWait.h"

#include "platform/DesignControls.h"
#include "platform/Twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>

frmWait::frmWait(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("ペルキオン"));
    setWindowFlags(Qt::Dialog | DesignControls::FixedFrameHints);
    setFixedSize(Twips::ToPixels(5400), Twips::ToPixels(855));
    lblWait = DesignControls::MakeLabel(this, QStringLiteral("lblWait"),
                                        QStringLiteral("前回の終了処理（データの整理）を待っています…"),
                                        {240, 300, 4920, 255});
    DesignControls::CenterOnScreen(this);
}

void frmWait::ShowDrawn() {
    show();
    // A window manager maps the window some milliseconds after show(); drawn before that, the
    // window stays blank while the thread is held.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(500);
    while (!(windowHandle() && windowHandle()->isExposed()) && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
