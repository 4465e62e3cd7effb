#pragma once

#include "printing/PrinterChoice.h"
#include "store/StoreDb.h"
#include "support/NoKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"

#include <QStringList>
#include <QWidget>
#include <memory>

// Every window of the program, each made as its opener makes it, over one store in a
// temporary program folder with recorded dialogs, a scripted browser and no keyring.
class TestWindows {
public:
    // The store holds the A8 login and, with figures, two months of a program's sales.
    explicit TestWindows(bool withFigures = false);

    static const QStringList& Names();
    std::unique_ptr<QWidget> Open(const QString& name);

    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store;
    RecordingDialogs Dialogs;
    ScriptedBrowser Browsers;
    NoKeyring Secrets;
    PrinterChoice Printers;
};
