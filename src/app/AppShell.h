#pragma once

#include <QString>
#include <chrono>

class BrowserFactory;
class UserDialogs;

// Start-up, the sign-in gate, the main window's run and shutdown, in the designed order.
class AppShell {
public:
    // finishingWait: how long a start waits for an earlier copy that is still ending.
    AppShell(QString programFolder, UserDialogs& dialogs, BrowserFactory& browsers,
             std::chrono::milliseconds finishingWait = std::chrono::seconds(30));
    // Returns the process exit code.
    int Run();

private:
    QString AppFolder;
    UserDialogs& Dialogs;
    BrowserFactory& Browsers;
    std::chrono::milliseconds FinishingWait;
};
