#pragma once

#include "platform/ProgramFolderLocation.h"

#include <QString>

class BrowserFactory;
class UserDialogs;

// Start-up, the sign-in gate, the main window's run and shutdown, in the designed order.
class AppShell {
public:
    // A folder given alone is the program file's own, where a missing store is a fault.
    AppShell(QString programFolder, UserDialogs& dialogs, BrowserFactory& browsers);
    AppShell(ProgramFolderLocation location, UserDialogs& dialogs, BrowserFactory& browsers);
    // Returns the process exit code.
    int Run();

private:
    // Asks whether to make the store that the folder lacks and makes it; false ends the start.
    bool OfferNewStore();

    ProgramFolderLocation Location;
    QString AppFolder;
    UserDialogs& Dialogs;
    BrowserFactory& Browsers;
};
