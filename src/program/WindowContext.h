#pragma once

#include "program/Clock.h"

#include <QString>

class BrowserFactory;
class Keyring;
class Settings;
class StoreDb;
class UserDialogs;

// What the program's windows are given, as CliContext is given to the tool's commands: the store,
// the program folder, its settings, the dialogs, the browsers, the keyring and the clock. AppShell
// makes it once for the run; a window that needs several of them takes the context, one that
// needs one or two takes those alone.
struct WindowContext {
    StoreDb& Store;
    QString ProgramFolder;
    const Settings& AppSettings;
    UserDialogs& Dialogs;
    BrowserFactory& Browsers;
    Keyring& Secrets;
    Clock Now = SystemClock();
};
