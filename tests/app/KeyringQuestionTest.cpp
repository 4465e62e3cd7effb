/*
 * Starts the whole program twice on a temporary folder whose store already holds a service
 * password, and checks that moving it to the keyring is offered at the first start and not again.
 * The password is written through ServiceLogins with no keyring, a scripted answer goes to the
 * question, and the store and a new ServiceLogins then show where the password ended up. Each
 * store is closed before the next start, and both answers get a folder of their own.
 */
#include "app/AppShell.h"
#include "credentials/KeyringModule.h"
#include "credentials/ServiceLogins.h"
#include "store/StoreChoices.h"
#include "support/CloseWhenShown.h"
#include "support/NoKeyring.h"
#include "support/PrivateKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QString Question = QStringLiteral("ログインのパスワードをデスクトップのキーリングに移しますか？");

// One start of the program to its main window, which is then closed; gives what it showed.
QList<RecordingDialogs::Message> StartOnce(const TempProgramFolder& home, Keyring& keyring,
                                           UserDialogs::Answer answer) {
    // This has to exist before Run, which comes back after the main window has been closed.
    CloseWhenShown close(QStringLiteral("frmMain"));
    RecordingDialogs dialogs;
    dialogs.MessageAnswers = {answer};
    ScriptedBrowser browsers;
    EXPECT_EQ(AppShell(home.Path(), dialogs, browsers, keyring).Run(), 0);
    return dialogs.Messages;
}

QVariant StoredPassword(const TempProgramFolder& home) {
    auto store = home.OpenStore();
    QSqlQuery query = store->Run(QStringLiteral("SELECT Password FROM TAfiliateIDPass WHERE AFID = 'a8net'"));
    // A missing row gives a text instead of a null value, so it cannot pass for a password that
    // was moved out and left NULL.
    return query.next() ? query.value(0) : QVariant(QStringLiteral("<no row>"));
}

} // namespace

TEST(KeyringQuestion, AStoreWithPasswordsAsksOnceAndMovesThemOnYes) {
    PERUKION_REQUIRE_KEYRING(PrivateKeyring::ForThisProcess());
    KeyringModule keyring(KeyringModule::PathFor(QStringLiteral(PERUKION_BIN_DIR)));
    for (const UserDialogs::Answer answer : {UserDialogs::Answer::No, UserDialogs::Answer::Yes}) {
        const bool yes = answer == UserDialogs::Answer::Yes;
        SCOPED_TRACE(yes ? "yes" : "no");
        TempProgramFolder home;
        home.WriteIni("[Support]\nHost=http://127.0.0.1:9\n");
        {
            auto store = home.OpenStore();
            // Without a keyring the login goes into the store itself, the state that makes the
            // next start ask.
            NoKeyring none;
            ServiceLogins logins(*store, none);
            logins.SeedServiceRows();
            logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::ID, QStringLiteral("user"));
            logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::Password,
                             QStringLiteral("pw-1"));
        }

        const QList<RecordingDialogs::Message> first = StartOnce(home, keyring, answer);
        ASSERT_EQ(first.size(), 1);
        EXPECT_EQ(first[0].Text, Question);
        EXPECT_EQ(first[0].ButtonKind, UserDialogs::Buttons::YesNo);
        EXPECT_EQ(StoredPassword(home).isNull(), yes);
        {
            auto store = home.OpenStore();
            ServiceLogins logins(*store, keyring);
            EXPECT_EQ(logins.Secrets().Chosen(),
                      yes ? ServiceSecrets::Place::Keyring : ServiceSecrets::Place::Store);
            EXPECT_EQ(logins.Find(QStringLiteral("a8net")).Password, QStringLiteral("pw-1"));
        }
        // Yes is waiting here even after a first No, so a second question would be recorded and
        // fail the check.
        EXPECT_TRUE(StartOnce(home, keyring, UserDialogs::Answer::Yes).isEmpty()) << "asked only once";
    }
}
