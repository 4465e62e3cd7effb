#pragma once

#include "credentials/ServiceLogins.h"

#include <QDialog>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class Keyring;
class StoreDb;
class UserDialogs;

// The services' login IDs and passwords, edited in place in a grid, one row per service.
class frmIDPass : public QDialog {
    Q_OBJECT

public:
    frmIDPass(StoreDb& store, UserDialogs& dialogs, Keyring& keyring, QWidget* parent = nullptr);

    // Label1(0) to Label1(3), objectNames "Label1_0" to "Label1_3".
    std::array<QLabel*, 4> Label1{};
    // Row 0 and column 0 are the fixed header cells. Each row's AFID is data of its name cell
    // (KeyRole), not a column: a column of no width would still be read by a screen reader.
    QTableWidget* msgList;
    QLineEdit* txtInput;
    QPushButton* cmdLoginPass;
    QPushButton* cmdUnload;

    static constexpr int NameColumn = 0;
    static constexpr int IdColumn = 1;
    static constexpr int PasswordColumn = 2;
    static constexpr int ColumnCount = 3;
    static constexpr int KeyRole = Qt::UserRole;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillLoginGrid();
    void BeginEdit(int row, int column);
    void StorePendingEdit();
    void ShowStoreError(const QString& detail);
    void ShowKeyringProblem(const QString& text, const QString& problem);
    // What the password cell shows: stars for each character, or where the password is when the
    // keyring would not give it.
    static QString PasswordCell(const ServiceLoginRow& row);

    StoreDb& Store;
    UserDialogs& Dialogs;
    ServiceLogins Logins;
    // What the grid shows, unmasked, for putting into the editor.
    std::vector<ServiceLoginRow> Rows;
    int EditRow = -1;
    int EditColumn = -1;
    // The keyring's fault at reading is told once, not at every refill of the grid.
    bool ToldReadProblem = false;
};
