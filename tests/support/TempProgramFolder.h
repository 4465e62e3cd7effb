#pragma once

#include "program/Settings.h"
#include "store/StoreDb.h"

#include <QTemporaryDir>
#include <memory>

// A program folder of its own for one test, holding a fresh store made from the schema.
class TempProgramFolder {
public:
    explicit TempProgramFolder(bool withStore = true);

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
