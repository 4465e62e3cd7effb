#pragma once

#include <QWidget>

class StoreDb;
class Settings;
class UserDialogs;

// The program's home window; closing it ends the program.
class frmMain : public QWidget {
    Q_OBJECT

public:
    frmMain(StoreDb& store, const Settings& settings, UserDialogs& dialogs, QString programFolder,
            QWidget* parent = nullptr);

private:
    StoreDb& Store;
    const Settings& AppSettings;
    UserDialogs& Dialogs;
    QString AppFolder;
};
