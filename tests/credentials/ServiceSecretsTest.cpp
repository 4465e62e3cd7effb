/*
 * Checks where the services' passwords live, in the system keyring or scrambled in the store, and
 * how they move between the two. The tests use the program's real keyring module: some call
 * ServiceLogins and ServiceSecrets directly, others run the command-line tool as a separate
 * process so that it can be killed or given another session bus. A keyring item is found by the
 * service's AFID, a space and the store's ID, and that ID is kept in the store file, so it travels
 * with a copy. After a move the tests look at both places, since a password must neither be lost
 * nor left behind.
 */
#include "credentials/ServiceSecrets.h"
#include "credentials/KeyringModule.h"
#include "credentials/ServiceLogins.h"
#include "platform/ProgramFolder.h"
#include "program/AffiliateServices.h"
#include "store/StoreChoices.h"
#include "store/modEncryption.h"
#include "support/CliTool.h"
#include "support/FileBytes.h"
#include "support/NoKeyring.h"
#include "support/PrivateKeyring.h"
#include "support/TempProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Place = ServiceSecrets::Place;
using Field = ServiceLogins::LoginField;

// The program's own keyring module, as the program loads it.
KeyringModule ProgramKeyring() {
    return KeyringModule(KeyringModule::PathFor(QStringLiteral(PERUKION_BIN_DIR)));
}

// A password per service with the characters that scripts, SQL and the scrambler treat apart.
QString PasswordOf(const QString& afid) {
    // The service's name at the end makes each password different, so a password filed under the
    // wrong service would be noticed.
    return QStringLiteral("p\"w'</script>%パス①髙-") + afid;
}

// A Null and an empty cell both read as empty text, while a missing row gives a marker of its own,
// so a comparison with the empty text fails if the row has gone.
QString StoredPassword(StoreDb& store, const QString& afid) {
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT Password FROM TAfiliateIDPass WHERE AFID = ?"), {afid});
    return query.next() ? query.value(0).toString() : QStringLiteral("<no row>");
}

// Every row of every table as text, as a dump of the file would show it.
QString Dump(StoreDb& store) {
    QString dump;
    // The table names are collected before any table is read. They come from the schema itself, so
    // a new table is searched without a change here.
    QSqlQuery tables = store.Run(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString& name : names) {
        QSqlQuery rows = store.Run(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
        while (rows.next()) {
            for (int column = 0; column < rows.record().count(); ++column)
                dump += rows.value(column).toString() + u'|';
            dump += u'\n';
        }
    }
    return dump;
}

// What the store's file, its write-ahead log and its rows still hold of the texts.
QStringList TracesOf(StoreDb& store, const QStringList& texts) {
    // The raw bytes are read because SQLite can leave old content in free pages and in the
    // write-ahead log, where no query returns it. The rows are searched as well, since a long
    // value may be split over several pages and so be missed in the bytes.
    const QByteArray bytes = FileBytes(store.Path()) + FileBytes(store.Path() + QStringLiteral("-wal"));
    const QString dump = Dump(store);
    QStringList found;
    for (const QString& text : texts) {
        if (bytes.contains(text.toUtf8()) || dump.contains(text))
            found << text;
    }
    return found;
}

// The six services with an ID and a password each, kept in the store as designed. Gives every
// password and every scrambled form that the store held, which the scrambler makes anew each time.
QStringList StoreLoginsInTheStore(StoreDb& store) {
    QStringList traces;
    // With no keyring to go to, the edits below put the passwords into the store.
    NoKeyring none;
    ServiceLogins logins(store, none);
    logins.SeedServiceRows();
    for (const AffiliateService& service : AffiliateServices::All()) {
        EXPECT_FALSE(logins.StoreEdit(service.AFID, Field::ID, QStringLiteral("id-") + service.AFID));
        // An earlier password too, whose old cell the move must not leave behind in the file.
        for (const QString& password : {QStringLiteral("older-") + service.AFID, PasswordOf(service.AFID)}) {
            EXPECT_FALSE(logins.StoreEdit(service.AFID, Field::Password, password));
            // The cell is read straight after each edit because the next one overwrites it. Each
            // service adds two passwords and two scrambled forms, so six services give 24 texts to
            // look for.
            traces << password << StoredPassword(store, service.AFID);
        }
    }
    return traces;
}

// The designed form: the scrambler's three symbols per character of the password.
bool HoldsScrambled(const QString& stored, const QString& password) {
    // The length is compared as well as the text: a password of 4 characters has to fill exactly
    // 12 symbols.
    return stored.size() == 3 * password.size() && modEncryption::TryUnscrambleText(stored) == password;
}

class ServiceSecretsTest : public ::testing::Test {
protected:
    void SetUp() override { PERUKION_REQUIRE_KEYRING(PrivateKeyring::ForThisProcess()); }

    // Members are built before SetUp runs, so the module object exists before the private keyring
    // is asked for. The member has the same name as the type Keyring; in Keyring::Outcome the
    // compiler looks for a type or namespace before the colons, so the type is still found.
    KeyringModule Keyring = ProgramKeyring();
};

TEST_F(ServiceSecretsTest, ANewStoreKeepsTheSixPasswordsInTheKeyringAndOnlyTheIdsInTheStore) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    ServiceLogins logins(*store, Keyring);
    logins.SeedServiceRows();
    EXPECT_EQ(logins.Secrets().Where(), Place::Keyring);
    // The place is already worked out as the keyring, but no choice is recorded yet. After the
    // edits below, Chosen gives the keyring as well.
    EXPECT_FALSE(logins.Secrets().Chosen());

    for (const AffiliateService& service : AffiliateServices::All()) {
        ASSERT_FALSE(logins.StoreEdit(service.AFID, Field::ID, QStringLiteral("id-") + service.AFID));
        // The two spaces in front must be gone when the password is read back, so trimming applies
        // to the keyring as it does to the store.
        ASSERT_FALSE(
            logins.StoreEdit(service.AFID, Field::Password, QStringLiteral("  ") + PasswordOf(service.AFID)));
    }
    EXPECT_EQ(logins.Secrets().Chosen(), Place::Keyring);
    for (const AffiliateService& service : AffiliateServices::All()) {
        SCOPED_TRACE(service.AFID.toStdString());
        const StoredLogin login = logins.Find(service.AFID);
        EXPECT_EQ(login.LoginId, QStringLiteral("id-") + service.AFID);
        EXPECT_EQ(login.Password, PasswordOf(service.AFID));
        EXPECT_TRUE(login.PasswordProblem.isEmpty()) << login.PasswordProblem.toStdString();
        EXPECT_EQ(StoredPassword(*store, service.AFID), QString());
    }
    QStringList passwords;
    for (const AffiliateService& service : AffiliateServices::All())
        passwords << PasswordOf(service.AFID);
    EXPECT_EQ(TracesOf(*store, passwords), QStringList());

    // A cleared password and a removed login each take their keyring item with them.
    const QString key = QStringLiteral(" ") + StoreChoices(*store).StoreId();
    // An edit to empty text removes the item from the keyring and does not leave an empty one
    // there.
    ASSERT_FALSE(logins.StoreEdit(QStringLiteral("janet"), Field::Password, QString()));
    // A single space is trimmed to nothing, so this removes the login. The password goes with it
    // although the password field itself was not edited, as the row at index 0 shows further down.
    ASSERT_FALSE(logins.StoreEdit(QStringLiteral("a8net"), Field::ID, QStringLiteral(" ")));
    EXPECT_EQ(Keyring.Read(QStringLiteral("janet") + key, 5000).Kind, Keyring::Outcome::NotFound);
    EXPECT_EQ(Keyring.Read(QStringLiteral("a8net") + key, 5000).Kind, Keyring::Outcome::NotFound);
    // The item of a service that was not edited must survive, which shows that the two removals
    // touched their own items alone.
    EXPECT_EQ(Keyring.Read(QStringLiteral("valuecom") + key, 5000).Secret,
              PasswordOf(QStringLiteral("valuecom")));
    const std::vector<ServiceLoginRow> rows = logins.ReadRows().Rows;
    EXPECT_EQ(rows.at(0).Password, QString());
    EXPECT_EQ(rows.at(1).Password, QString());
    EXPECT_EQ(rows.at(2).Password, PasswordOf(QStringLiteral("valuecom")));
}

TEST_F(ServiceSecretsTest, EachStoreHasItsOwnItemsAndACopyOrAMovedFolderSharesThem) {
    TempProgramFolder first;
    TempProgramFolder second;
    auto firstStore = first.OpenStore();
    auto secondStore = second.OpenStore();
    ServiceLogins firstLogins(*firstStore, Keyring);
    ServiceLogins secondLogins(*secondStore, Keyring);
    firstLogins.SeedServiceRows();
    secondLogins.SeedServiceRows();
    // Both stores save a password for the same service in the same keyring. They do not overwrite
    // each other because the store's ID is part of the item's key.
    ASSERT_FALSE(firstLogins.StoreEdit(QStringLiteral("a8net"), Field::Password, QStringLiteral("first")));
    ASSERT_FALSE(secondLogins.StoreEdit(QStringLiteral("a8net"), Field::Password, QStringLiteral("second")));
    EXPECT_EQ(firstLogins.Find(QStringLiteral("a8net")).Password, QStringLiteral("first"));
    EXPECT_EQ(secondLogins.Find(QStringLiteral("a8net")).Password, QStringLiteral("second"));

    // The first store moved into another folder, as a renamed or restored program folder is.
    firstStore.reset();
    // The store is closed before its file is copied, so that the one file holds everything and
    // nothing is left in the write-ahead log. From here on firstLogins must not be used, because
    // the store it was built on is gone.
    TempProgramFolder moved(false);
    // QFile::copy does not overwrite, so the new folder must not have a store file yet.
    ASSERT_TRUE(QFile::copy(ProgramFolder::StorePath(first.Path()), ProgramFolder::StorePath(moved.Path())));
    auto movedStore = moved.OpenStore();
    ServiceLogins movedLogins(*movedStore, Keyring);
    EXPECT_EQ(movedLogins.Find(QStringLiteral("a8net")).Password, QStringLiteral("first"));

    // One copy taking its passwords back leaves the other without them, and asking.
    ASSERT_TRUE(movedLogins.Secrets().MoveToStore().Ok);
    EXPECT_EQ(movedLogins.Find(QStringLiteral("a8net")).Password, QStringLiteral("first"));
    firstStore = first.OpenStore();
    // A new ServiceLogins is built on the reopened store. Its password is empty, while the second
    // store with its own ID still has its password.
    const StoredLogin left = ServiceLogins(*firstStore, Keyring).Find(QStringLiteral("a8net"));
    EXPECT_EQ(left.Password, QString());
    EXPECT_EQ(secondLogins.Find(QStringLiteral("a8net")).Password, QStringLiteral("second"));
}

TEST_F(ServiceSecretsTest, MovingLeavesNoTraceInTheStoreFileAndMovingBackGivesTheDesignedValues) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    const QStringList traces = StoreLoginsInTheStore(*store);
    // Six is the least to expect, as each service's present scrambled cell is in the table.
    // Without this check the empty result after the move would prove nothing, because the search
    // might be unable to find the texts at all.
    ASSERT_GE(TracesOf(*store, traces).size(), 6) << "the scrambled forms are in the file before the move";
    ServiceSecrets secrets(*store, Keyring);
    EXPECT_TRUE(secrets.ShouldOfferMove());
    EXPECT_EQ(secrets.Where(), Place::Store);

    ASSERT_TRUE(secrets.MoveToKeyring().Ok);
    EXPECT_EQ(TracesOf(*store, traces), QStringList());
    // The log is also checked by itself: it must hold no bytes at all, not merely none of the
    // texts that were looked for.
    EXPECT_EQ(FileBytes(store->Path() + QStringLiteral("-wal")).size(), 0);
    EXPECT_FALSE(secrets.ShouldOfferMove());
    ServiceLogins logins(*store, Keyring);
    for (const AffiliateService& service : AffiliateServices::All()) {
        EXPECT_EQ(logins.Find(service.AFID).LoginId, QStringLiteral("id-") + service.AFID);
        EXPECT_EQ(logins.Find(service.AFID).Password, PasswordOf(service.AFID));
    }

    ASSERT_TRUE(secrets.MoveToStore().Ok);
    // Moving back records the store as the choice. That differs from a store where nothing was
    // ever chosen, for which Chosen is empty.
    EXPECT_EQ(secrets.Chosen(), Place::Store);
    const QString storeId = StoreChoices(*store).StoreId();
    for (const AffiliateService& service : AffiliateServices::All()) {
        SCOPED_TRACE(service.AFID.toStdString());
        EXPECT_TRUE(HoldsScrambled(StoredPassword(*store, service.AFID), PasswordOf(service.AFID)));
        EXPECT_EQ(Keyring.Read(service.AFID + u' ' + storeId, 5000).Kind, Keyring::Outcome::NotFound);
    }
}

TEST_F(ServiceSecretsTest, AMoveKilledAtAnyPointLeavesEveryPasswordInTheStoreOrTheKeyring) {
    TempProgramFolder home;
    {
        auto store = home.OpenStore();
        StoreLoginsInTheStore(*store);
    }
    // Opens the store afresh each time, as the next start of the program would after a kill. For
    // each service the password must be whole in at least one place. Being in both is allowed,
    // since a move may be cut off after the copy and before the removal.
    const auto passwordsAreSomewhere = [&](const char* when) {
        SCOPED_TRACE(when);
        auto store = home.OpenStore();
        const std::optional<QString> storeId = StoreChoices(*store).Find(QStringLiteral("StoreId"));
        for (const AffiliateService& service : AffiliateServices::All()) {
            const QString stored = StoredPassword(*store, service.AFID);
            const bool inStore = HoldsScrambled(stored, PasswordOf(service.AFID));
            // A store without an ID has no keyring items that could be looked up. The test of
            // storeId comes first so that an absent ID is never dereferenced.
            const bool inKeyring = storeId && Keyring.Read(service.AFID + u' ' + *storeId, 5000).Secret ==
                                                  PasswordOf(service.AFID);
            EXPECT_TRUE(inStore || inKeyring)
                << service.AFID.toStdString() << " stored " << stored.toStdString();
            // A cell is either the full scrambled password or empty. Half a value, or the earlier
            // password, would fail here even if the keyring had the right one.
            EXPECT_TRUE(inStore || stored.isEmpty()) << service.AFID.toStdString();
        }
    };
    CliTool tool;
    const QStringList toKeyring{QStringLiteral("--home"), home.Path(), QStringLiteral("secrets"),
                                QStringLiteral("move-to-keyring")};
    const QStringList toStore{QStringLiteral("--home"), home.Path(), QStringLiteral("secrets"),
                              QStringLiteral("move-to-store")};
    // The kills are spread over the time that one whole move takes on this machine, so that each
    // lands inside a move and at another point of it; the pauses wait for nothing.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(tool.Run(toKeyring).ExitCode, 0);
    ASSERT_EQ(tool.Run(toStore).ExitCode, 0);
    // Two moves were timed and the clock gives nanoseconds, so dividing by 2000 gives the
    // microseconds of one move. If both took 400 ms together, that is 400,000,000 / 2000 = 200,000
    // microseconds.
    const qint64 wholeMoveUs = clock.nsecsElapsed() / 2000;
    constexpr int Kills = 12;
    for (int cut = 0; cut < Kills; ++cut) {
        // The direction alternates, and each move starts from whatever the killed one before it
        // left behind. So the moves are also tested on a store that is half moved.
        const QStringList& move = cut % 2 == 0 ? toKeyring : toStore;
        QProcess& process = tool.Start(move);
        // A process that did not start has the ID 0, and kill with 0 would signal the test's own
        // process group. The assertion ends the test before that can happen.
        ASSERT_TRUE(process.waitForStarted(5000));
        // The pauses are 1/13 to 12/13 of a whole move. With 200,000 microseconds the first kill
        // comes after about 15,384 and the last after about 184,615.
        QThread::usleep(static_cast<unsigned long>(wholeMoveUs * (cut + 1) / (Kills + 1)));
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        // The killed process must have ended before the store is opened again, so that it no
        // longer holds the file.
        process.waitForFinished(5000);
        passwordsAreSomewhere(move.last().toUtf8().constData());
    }
    // A move that is allowed to finish must succeed on what twelve kills left behind.
    const ToolRun finished = tool.Run(toStore);
    EXPECT_EQ(finished.ExitCode, 0) << finished.Err.toStdString();
    passwordsAreSomewhere("after a whole move back");
}

TEST(ServiceSecretsUnavailable, WithoutASessionBusThePasswordsStayInTheStoreAndAMoveIsRefused) {
    // This address is for the test's own process, which uses the keyring module directly at the
    // end. The tool gets its own unreachable address through SetEnvironment.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/perukion-test-bus");
    TempProgramFolder home;
    {
        auto store = home.OpenStore();
        StoreLoginsInTheStore(*store);
    }
    CliTool tool;
    tool.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                        QStringLiteral("unix:path=/nonexistent/bus"));
    // Without a further word the command tells where the passwords are. That has to work without a
    // bus too, so the exit code is 0 here and 1 for the move that follows.
    const ToolRun where = tool.Run({QStringLiteral("--home"), home.Path(), QStringLiteral("secrets")});
    EXPECT_EQ(where.ExitCode, 0);
    EXPECT_TRUE(where.Out.contains(QStringLiteral("データ保管用ファイル"))) << where.Out.toStdString();
    const ToolRun move = tool.Run({QStringLiteral("--home"), home.Path(), QStringLiteral("secrets"),
                                   QStringLiteral("move-to-keyring")});
    EXPECT_EQ(move.ExitCode, 1);
    EXPECT_TRUE(move.Err.contains(QStringLiteral("キーリング（Secret Service）が見つかりません")))
        << move.Err.toStdString();

    auto store = home.OpenStore();
    KeyringModule keyring = ProgramKeyring();
    ServiceSecrets secrets(*store, keyring);
    // The passwords are in the store, but with no keyring to be reached there is no move to offer.
    // The refused move has also recorded no choice, so the password is still read from the store.
    EXPECT_FALSE(secrets.ShouldOfferMove());
    EXPECT_FALSE(secrets.Chosen());
    EXPECT_EQ(secrets.Read(QStringLiteral("a8net")).Password, PasswordOf(QStringLiteral("a8net")));
}

TEST(ServiceSecretsLocked, ALockedKeyringIsToldAndNothingIsWrittenAnywhere) {
    PrivateKeyring keyring;
    PERUKION_REQUIRE_KEYRING(keyring);
    TempProgramFolder home;
    CliTool tool;
    tool.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.BusAddress());
    const QStringList move{QStringLiteral("--home"), home.Path(), QStringLiteral("secrets"),
                           QStringLiteral("move-to-keyring")};
    const QStringList back{QStringLiteral("--home"), home.Path(), QStringLiteral("secrets"),
                           QStringLiteral("move-to-store")};
    {
        auto store = home.OpenStore();
        StoreLoginsInTheStore(*store);
    }
    // The move has to succeed while the keyring is still open, so that the passwords are inside it
    // when it is locked. The way back then fails at reading them.
    ASSERT_EQ(tool.Run(move).ExitCode, 0);
    ASSERT_TRUE(keyring.Lock());

    const ToolRun refused = tool.Run(back);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("キーリング"))) << refused.Err.toStdString();
    auto store = home.OpenStore();
    // The cell stays empty: the refused move wrote neither the password nor anything in its place.
    EXPECT_EQ(StoredPassword(*store, QStringLiteral("a8net")), QString());
    // The choice is recorded in the store and not in the keyring, so it can be read with no
    // keyring at all. The temporary NoKeyring lives until the end of this statement, which is long
    // enough for the call.
    EXPECT_EQ(ServiceSecrets(*store, *std::make_unique<NoKeyring>()).Chosen(), Place::Keyring);
}

} // namespace
