#pragma once

#include "credentials/ProgramPasswordChange.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class StoreDb;
class UserDialogs;

// Sets, changes or removes the program password; stays open after each attempt.
class frmActPass : public QDialog {
    Q_OBJECT

public:
    frmActPass(StoreDb& store, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Label1(0) to Label1(6), objectNames "Label1_0" to "Label1_6".
    std::array<QLabel*, 7> Label1{};
    QLineEdit* txtOldPass;
    // txtNewPass(0) is the new password, txtNewPass(1) its confirmation.
    std::array<QLineEdit*, 2> txtNewPass{};
    QPushButton* cmdPassword;
    QPushButton* cmdUnload;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChangePassword();
    void ShowNotStored(const QString& reason);

    UserDialogs& Dialogs;
    ProgramPasswordChange Change;
};
