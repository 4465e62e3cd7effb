/*
 * Runs the whole program start-up against a local site and checks when the info page is requested
 * and where it ends up. RunStartUp blocks in AppShell::Run, so a polling timer hands the visible
 * windows to the test's step, which inspects them and closes or clicks them to let the run end.
 * The site's request count shows whether the page was fetched before the sign-in prompt was
 * answered, and that it was fetched once.
 */
#include "app/AppShell.h"
#include "app/InfoPagePanel.h"
#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "store/ProgramPassword.h"
#include "support/FakeSite.h"
#include "support/NoKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString InfoPath = QStringLiteral("/zolvey/virezazir.html");

// Runs the program's start-up with its info page on a local site and calls the step with each
// top-level window shown, until it returns true.
void RunStartUp(const TempProgramFolder& home, const FakeSite& site, std::function<bool(QWidget*)> step) {
    // The ini file must exist before AppShell is built below, so that start-up asks the local
    // site.
    home.WriteIni("[Support]\nHost=" + site.Url(QString()).toUtf8() + "\n");

    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A step may close windows that are still in this list, so the tick ends as soon as
            // one reports success.
            if (window->isVisible() && step(window))
                return;
        }
        // Closing the windows after 20 seconds lets Run return, so a start-up that hangs becomes a
        // failed test.
        if (clock.elapsed() > 20000) {
            ADD_FAILURE() << "start-up did not get there";
            for (QWidget* window : QApplication::topLevelWidgets())
                window->close();
        }
    });
    poll.start(20);
    RecordingDialogs dialogs;
    NoKeyring keyring;
    ScriptedBrowser browsers;
    AppShell(home.Path(), dialogs, browsers, keyring).Run();
}

TEST(StartUp, TheInfoPageIsAskedForBeforeTheSignInGate) {
    FakeSite site;
    site.AddPage(InfoPath, QStringLiteral("<p>info</p>"));
    TempProgramFolder home;
    // The temporary store is closed at the end of this statement, before start-up opens the same
    // folder.
    ProgramPassword::Store(*home.OpenStore(), QStringLiteral("secret"));

    // -1 tells a prompt that never appeared from one that appeared with 0 requests.
    int requestsDuringPrompt = -1;
    QElapsedTimer promptShown;
    RunStartUp(home, site, [&](QWidget* window) {
        auto* prompt = qobject_cast<frmLogin*>(window);
        if (!prompt)
            return false;
        if (!promptShown.isValid())
            promptShown.start();
        // The request may reach the site a little after the prompt appears. After 5 seconds the
        // count is taken as it is, so a missing request fails the check below with 0 and not by
        // the 20 second limit.
        if (site.RequestCount(InfoPath) == 0 && promptShown.elapsed() < 5000)
            return false;
        requestsDuringPrompt = site.RequestCount(InfoPath);
        prompt->Command2->click();
        return true;
    });
    EXPECT_EQ(requestsDuringPrompt, 1);
}

TEST(StartUp, TheMainWindowShowsThePanelThatStartUpLoaded) {
    FakeSite site;
    site.AddPage(InfoPath, QStringLiteral("<p>お知らせ</p>"));
    TempProgramFolder home;

    bool shown = false;
    RunStartUp(home, site, [&](QWidget* window) {
        auto* main = qobject_cast<frmMain*>(window);
        if (!main || !main->webAdd->ShowsInfoPage())
            return false;
        shown = main->webAdd->toPlainText().contains(QStringLiteral("お知らせ"));
        main->close();
        return true;
    });
    EXPECT_TRUE(shown);
    // A second request would mean that the main window loaded the page again instead of taking
    // over the loaded panel.
    EXPECT_EQ(site.RequestCount(InfoPath), 1);
}

} // namespace
