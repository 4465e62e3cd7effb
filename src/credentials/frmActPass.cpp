#include "credentials/frmActPass.h"

#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "store/StoreError.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// The boxes show "*" for every character, whatever the style's own mask is.
const QString MaskStyle = QStringLiteral("lineedit-password-character: 42");

QLabel* MakeLabel(QWidget* parent, int index, const QString& caption, const QRect& place, bool rightAligned) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("Label1_%1").arg(index));
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    return label;
}

QLineEdit* MakePasswordBox(QWidget* parent, const QString& name, const QRect& place) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(MaskStyle);
    return box;
}

} // namespace

frmActPass::frmActPass(StoreDb& store, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), Dialogs(dialogs), Change(store) {
    setObjectName(QStringLiteral("frmActPass"));
    setWindowTitle(QStringLiteral("パスワード設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(Twips::ToPixels(3870), Twips::ToPixels(4245));
    setModal(true);
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    Label1[0] = MakeLabel(this, 0, QStringLiteral("ペルキオンのパスワード設定"),
                          Twips::ToPixelRect(120, 240, 3735, 255), false);
    Label1[5] = MakeLabel(this, 5, QStringLiteral("初めて設定する場合は、以前のパスワードは空白で結構です。"),
                          Twips::ToPixelRect(120, 720, 3495, 495), false);
    Label1[6] =
        MakeLabel(this, 6, QStringLiteral("解除する場合は、新しいパスワードを空白で登録してください。"),
                  Twips::ToPixelRect(120, 1200, 3375, 495), false);
    Label1[1] = MakeLabel(this, 1, QStringLiteral("以前のパスワード"),
                          Twips::ToPixelRect(240, 1800, 1455, 255), true);
    txtOldPass =
        MakePasswordBox(this, QStringLiteral("txtOldPass"), Twips::ToPixelRect(1800, 1800, 1695, 270));
    Label1[2] = MakeLabel(this, 2, QStringLiteral("新しいパスワード"),
                          Twips::ToPixelRect(240, 2280, 1455, 255), true);
    txtNewPass[0] =
        MakePasswordBox(this, QStringLiteral("txtNewPass_0"), Twips::ToPixelRect(1800, 2280, 1695, 270));
    Label1[3] = MakeLabel(this, 3, QStringLiteral("新しいパスワード"),
                          Twips::ToPixelRect(240, 2760, 1455, 255), true);
    txtNewPass[1] =
        MakePasswordBox(this, QStringLiteral("txtNewPass_1"), Twips::ToPixelRect(1800, 2760, 1695, 270));
    Label1[4] =
        MakeLabel(this, 4, QStringLiteral("（確認のため）"), Twips::ToPixelRect(480, 3000, 1215, 255), true);

    cmdPassword = new QPushButton(QStringLiteral("パスワード変更"), this);
    cmdPassword->setObjectName(QStringLiteral("cmdPassword"));
    cmdPassword->setGeometry(Twips::ToPixelRect(360, 3360, 1455, 495));
    cmdPassword->setAutoDefault(false);

    cmdUnload = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdUnload->setObjectName(QStringLiteral("cmdUnload"));
    cmdUnload->setGeometry(Twips::ToPixelRect(2160, 3360, 1335, 495));
    cmdUnload->setAutoDefault(false);

    for (QLineEdit* box : {txtOldPass, txtNewPass[0], txtNewPass[1]})
        box->installEventFilter(this);
    connect(cmdPassword, &QPushButton::clicked, this, &frmActPass::ChangePassword);
    connect(cmdUnload, &QPushButton::clicked, this, &QDialog::close);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool frmActPass::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

void frmActPass::ChangePassword() {
    ProgramPasswordChange::Outcome outcome;
    try {
        outcome = Change.Run(txtOldPass->text(), txtNewPass[0]->text(), txtNewPass[1]->text());
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(QStringLiteral("パスワードを保存できませんでした。\r\n%1").arg(error.Message()),
                            QStringLiteral("パスワード設定"), UserDialogs::Icon::Error);
        return;
    }
    switch (outcome) {
    case ProgramPasswordChange::Outcome::ConfirmationMismatch:
        Dialogs.ShowMessage(
            QStringLiteral("新しいパスワードが一致していません。\r\n同一のものを指定してください。"),
            QStringLiteral("新しいパスワードの確認"), UserDialogs::Icon::Warning);
        txtNewPass[0]->setFocus();
        break;
    case ProgramPasswordChange::Outcome::WrongOldPassword:
        Dialogs.ShowMessage(QStringLiteral("以前のパスワードが一致しません。"),
                            QStringLiteral("以前のパスワードを確認"), UserDialogs::Icon::Warning);
        txtOldPass->setFocus();
        break;
    case ProgramPasswordChange::Outcome::Stored:
        Dialogs.ShowMessage(QStringLiteral("新しいパスワードを設定しました。"),
                            QStringLiteral("パスワード設定完了"), UserDialogs::Icon::None);
        break;
    }
}
