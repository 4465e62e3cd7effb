#include "app/frmLogin.h"

#include "app/SignInGate.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("ログイン"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(Twips::ToPixels(2640), Twips::ToPixels(1755));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("パスワードを入力してください。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Twips::ToPixelRect(120, 240, 2415, 255));

    txtPass = new QLineEdit(this);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setGeometry(Twips::ToPixelRect(120, 600, 2295, 270));
    txtPass->setEchoMode(QLineEdit::Password);

    Command1 = new QPushButton(QStringLiteral("ログイン"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Twips::ToPixelRect(120, 1080, 1095, 495));
    Command1->setAutoDefault(false);

    Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(Twips::ToPixelRect(1440, 1080, 1095, 495));
    Command2->setAutoDefault(false);

    connect(txtPass, &QLineEdit::textChanged, this,
            [this](const QString& text) { TypedPassword = text.trimmed(); });
    connect(txtPass, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        reject();
    });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString frmLogin::GetfrmLogin() {
    Cancelled = false;
    exec();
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
