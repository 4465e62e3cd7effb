#pragma once

#include "platform/ProgramFolderLocation.h"
#include "program/Clock.h"

#include <QString>
#include <chrono>

class BrowserFactory;
class Keyring;
class StoreDb;
class UserDialogs;

// Start-up, the sign-in gate, the main window's run and shutdown, in the designed order.
class AppShell {
public:
    // A folder given alone is the program file's own, where a missing store is a fault.
    // finishingWait: how long a start waits for an earlier copy that is still ending.
    AppShell(QString programFolder, UserDialogs& dialogs, BrowserFactory& browsers, Keyring& keyring,
             std::chrono::milliseconds finishingWait = std::chrono::seconds(30));
    AppShell(ProgramFolderLocation location, UserDialogs& dialogs, BrowserFactory& browsers, Keyring& keyring,
             std::chrono::milliseconds finishingWait = std::chrono::seconds(30));
    // Returns the process exit code.
    int Run();

private:
    // Asks whether to make the store that the folder lacks and makes it; false ends the start.
    bool OfferNewStore();
    // Asks once whether to move the passwords that the store holds into a keyring that answers.
    void OfferKeyringMove(StoreDb& store);
    // The one-time switch to incremental vacuum, under the wait window; a switch that has to wait
    // for free disk space is said once.
    void SwitchToIncrementalVacuum(StoreDb& store);
    // Offers the newest sound backup in place of a store that is missing or cannot be opened, and
    // puts it in place when the user agrees; true when it did.
    bool OfferRestore(const QString& why);

    ProgramFolderLocation Location;
    QString AppFolder;
    UserDialogs& Dialogs;
    BrowserFactory& Browsers;
    Keyring& Secrets;
    std::chrono::milliseconds FinishingWait;
    // Where the run takes the date from: its backups, what it sets aside, its windows.
    Clock Now = SystemClock();
};
