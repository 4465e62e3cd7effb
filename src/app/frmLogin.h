#pragma once

#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

// The password prompt of the sign-in gate.
class frmLogin : public QDialog {
    Q_OBJECT

public:
    explicit frmLogin(QWidget* parent = nullptr);

    // Shows the window modally; returns the typed password lower-cased, or "-1" when cancelled.
    QString GetfrmLogin();

    QLabel* Label1;
    QLineEdit* txtPass;
    QPushButton* Command1;
    QPushButton* Command2;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString TypedPassword;
    bool Cancelled = false;
};
