#pragma once

#include <QString>

class BrowserFactory;
class UserDialogs;

// Start-up, the sign-in gate, the main window's run and shutdown, in the designed order.
class AppShell {
public:
    AppShell(QString programFolder, UserDialogs& dialogs, BrowserFactory& browsers);
    // Returns the process exit code.
    int Run();

private:
    QString AppFolder;
    UserDialogs& Dialogs;
    BrowserFactory& Browsers;
};
