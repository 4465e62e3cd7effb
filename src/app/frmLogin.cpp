#include "app/frmLogin.h"

#include "app/SignInGate.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/HalfWidthSpaces.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("ログイン"));
    setWindowFlags(Qt::Dialog | DesignControls::FixedFrameHints);
    setFixedSize(Twips::ToPixels(2640), Twips::ToPixels(1755));
    setModal(true);

    Label1 =
        DesignControls::MakeLabel(this, QStringLiteral("Label1"),
                                  QStringLiteral("パスワードを入力してください。"), {120, 240, 2415, 255});
    txtPass = DesignControls::MakeLineEdit(this, QStringLiteral("txtPass"), {120, 600, 2295, 270});
    txtPass->setEchoMode(QLineEdit::Password);
    DesignControls::ShowStarsWhenMasked(txtPass);
    Command1 = DesignControls::MakeButton(this, QStringLiteral("Command1"), QStringLiteral("ログイン"),
                                          {120, 1080, 1095, 495});
    Command2 = DesignControls::MakeButton(this, QStringLiteral("Command2"), QStringLiteral("キャンセル"),
                                          {1440, 1080, 1095, 495});

    ControlAccess::Name(txtPass, QStringLiteral("パスワード"));
    ControlAccess::SetTabOrder(this, {txtPass, Command1, Command2});

    connect(txtPass, &QLineEdit::textChanged, this,
            [this](const QString& text) { TypedPassword = HalfWidthSpaces::Trim(text); });
    connect(txtPass, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        reject();
    });

    DesignControls::CenterOnScreen(this);
}

QString frmLogin::GetfrmLogin() {
    Cancelled = false;
    exec();
    // The loop also ends with the window still shown when the program is being ended (the
    // desktop session ends); that is no sign-in.
    if (isVisible()) {
        hide();
        return SignInGate::CancelMarker;
    }
    if (Cancelled)
        return SignInGate::CancelMarker;
    return TypedPassword.toLower();
}

void frmLogin::closeEvent(QCloseEvent* event) {
    // The close box confirms what was typed so far.
    event->accept();
    QDialog::closeEvent(event);
}

void frmLogin::keyPressEvent(QKeyEvent* event) {
    // Escape would reject the dialog without the cancel mark; it closes like the close box.
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
