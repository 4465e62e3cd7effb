#pragma once

#include "credentials/KeyringModule.h"
#include "import/frmInport.h"
#include "program/Settings.h"
#include "store/StoreDb.h"
#include "support/NoKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

// The import window on the offscreen platform, with a scripted browser and recorded dialogs.
class InportWindowTest : public ::testing::Test {
protected:
    InportWindowTest();

    frmInport& Window();
    // Stores the A8 login of the login table; a null QString leaves that value Null.
    void StoreCredentials(const QString& loginId, const QString& password);
    // The A8 login page as it is: the fields "login" and "passwd" in a form, no report date.
    static std::shared_ptr<ScriptedWindow> A8LoginSite();
    // The page after the login shows the report date.
    void ServeReportDate(const QString& afterLabel);
    // Clicks the button with A8Site as the window a browser opens; with none, no browser starts.
    void ClickOpenA8();
    // Logs in with a stored login and takes the report date 2005/01/17 from the page after it.
    void LogInForTheReportDate();
    // Drags the files over the drop area and drops them; returns whether the area showed
    // that it takes them while they were over it.
    bool DragAndDrop(const QStringList& paths);

    static QString Fixture(const QString& name);
    // Whether lblPass shows the path as the label cuts it in its own font and width (whole on a
    // wide enough label), with the whole path in its tooltip once cut: the same on any fonts and
    // for a clone anywhere.
    ::testing::AssertionResult ShowsPath(const QString& path);

    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store;
    Settings AppSettings = Settings::Defaults();
    RecordingDialogs Dialogs;
    NoKeyring NoSecrets;
    KeyringModule ProgramSecrets{KeyringModule::PathFor(QStringLiteral(PERUKION_BIN_DIR))};
    Keyring* Secrets = &NoSecrets;
    ScriptedBrowser Browsers;
    std::shared_ptr<ScriptedWindow> A8Site = A8LoginSite();
    int LoginTableOpenings = 0;

private:
    std::unique_ptr<frmInport> Shown;
};

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
