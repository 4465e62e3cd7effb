#pragma once

#include "program/Settings.h"
#include "store/StoreDb.h"

#include <QTemporaryDir>
#include <memory>

// A program folder of its own for one test, holding a fresh store made from the schema.
class TempProgramFolder {
public:
    // Where another account can reach it (the tests that run the tool as nobody): in the system's
    // shared temporary folder, whatever TMPDIR is.
    enum class Reach { Owner, OtherAccounts };

    explicit TempProgramFolder(bool withStore = true, Reach reach = Reach::Owner);
    // Waits for a backup that the tool still makes in the background, so that nothing writes into
    // the folder as it goes.
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;
    // Whether a backup was being made in the background; false when it had not ended within the wait.
    bool WaitForBackground() const;

    // Ends in "/", as the program's own folder does.
    QString Path() const;
    QString File(const QString& name) const;
    // Writes the folder's perukion.ini; fails the test when it cannot.
    void WriteIni(const QByteArray& text) const;
    const Settings& AppSettings() const { return TestSettings; }
    // Opens the folder's store; fails the test when it cannot.
    std::unique_ptr<StoreDb> OpenStore() const;

private:
    QTemporaryDir Dir;
    Settings TestSettings = Settings::Defaults();
};
