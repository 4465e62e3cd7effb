/*
 * Checks how the six services' login IDs and passwords are seeded, read and edited when there is
 * no keyring, so that both values stay scrambled in the store's own table. Each test has its own
 * temporary store, seeds the rows through ServiceLogins, and then compares what ServiceLogins
 * gives back with what the raw cells hold. The raw cells matter because the main window's list is
 * worked out from the stored text. Seeding comes first in each test, since an edit of a row that
 * does not exist is refused.
 */
#include "credentials/ServiceLogins.h"
#include "store/StoreValue.h"
#include "store/modEncryption.h"
#include "support/NoKeyring.h"
#include "support/TempProgramFolder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Takes a pointer to a member, so one helper can pull out AFID, AFName, ID or Password. The order
// of the rows is kept, which lets a test check the display order with one comparison.
QStringList Column(const std::vector<ServiceLoginRow>& rows, QString ServiceLoginRow::*field) {
    QStringList values;
    for (const ServiceLoginRow& row : rows)
        values << row.*field;
    return values;
}

// The column name is put into the SQL text because a placeholder can stand for a value but not for
// a name. A missing row and a Null cell both come back as a null QVariant, so a test that tells
// them apart must first know that the row exists.
QVariant StoredCell(StoreDb& store, const QString& column, const QString& afid) {
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT %1 FROM TAfiliateIDPass WHERE AFID = ?").arg(column), {afid});
    return query.next() ? query.value(0) : QVariant();
}

// The services the main window lists: a stored ID that is not Null and not blank, in display order.
QStringList ListedServices(StoreDb& store) {
    QStringList listed;
    QSqlQuery query = store.Run(QStringLiteral("SELECT AFID, ID FROM TAfiliateIDPass ORDER BY sort"));
    while (query.next()) {
        // A Null cell reads as empty text here, so a service that never had an ID is left out in
        // the same way as one whose ID was cleared.
        const QString stored = StoreValue::TextOrEmpty(query.value(1));
        // The list tests the stored text; it must agree with what the text unscrambles to.
        EXPECT_EQ(stored.trimmed().isEmpty(), modEncryption::UnscrambleText(stored).isEmpty())
            << stored.toStdString();
        if (!stored.trimmed().isEmpty())
            listed << query.value(0).toString();
    }
    return listed;
}

// Three symbols that do not turn back into a code page 932 character.
QString UnreadableGroup() {
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
    // never end. If each value turned back into a character the result would be empty, so the
    // caller has to check for that.
    for (int value = 0; value <= 0xFFFF; ++value) {
        const QString symbols = modEncryption::SplitToSymbols(static_cast<std::uint16_t>(value));
        if (!modEncryption::UnscrambleChar(symbols))
            return symbols;
    }
    return QString();
}

class ServiceLoginsTest : public ::testing::Test {
protected:
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    NoKeyring Secrets;
    ServiceLogins Logins{*Store, Secrets};
};

TEST_F(ServiceLoginsTest, SeedingMakesTheSixServicesAndNeverResetsARow) {
    Logins.SeedServiceRows();
    std::vector<ServiceLoginRow> rows = Logins.ReadRows().Rows;
    EXPECT_EQ(Column(rows, &ServiceLoginRow::AFID),
              QStringList({"a8net", "janet", "valuecom", "acctrade", "googlead", "amazonecom"}));
    EXPECT_EQ(Column(rows, &ServiceLoginRow::AFName),
              QStringList({"A8ネット", "JAネット", "バリューコマース", "アクセストレード", "Googleアドセンス",
                           "Amazon.com"}));
    EXPECT_EQ(Column(rows, &ServiceLoginRow::ID), QStringList(6, QString()));
    EXPECT_EQ(Column(rows, &ServiceLoginRow::Password), QStringList(6, QString()));
    // ReadRows shows a Null as empty text, so the cell itself is read. The row is known to exist
    // from the checks above, hence null means a Null cell and not a missing row.
    EXPECT_TRUE(StoredCell(*Store, QStringLiteral("ID"), QStringLiteral("a8net")).isNull());

    // A renamed, re-ordered row keeps its name and order; a missing one comes back.
    Store->Run(
        QStringLiteral("UPDATE TAfiliateIDPass SET AFName = 'エーハチ', sort = 99 WHERE AFID = 'a8net'"));
    // With sort 99 a8net moves to the end, and the deleted valuecom has to return to its designed
    // place between janet and acctrade. The edit of janet shows that a second seeding keeps a
    // stored ID as well.
    Store->Run(QStringLiteral("DELETE FROM TAfiliateIDPass WHERE AFID = 'valuecom'"));
    ASSERT_FALSE(
        Logins.StoreEdit(QStringLiteral("janet"), ServiceLogins::LoginField::ID, QStringLiteral("jan")));
    Logins.SeedServiceRows();
    rows = Logins.ReadRows().Rows;
    EXPECT_EQ(Column(rows, &ServiceLoginRow::AFID),
              QStringList({"janet", "valuecom", "acctrade", "googlead", "amazonecom", "a8net"}));
    EXPECT_EQ(rows.back().AFName, QStringLiteral("エーハチ"));
    EXPECT_EQ(rows.front().ID, QStringLiteral("jan"));
    QSqlQuery count = Store->Run(QStringLiteral("SELECT COUNT(*) FROM TAfiliateIDPass"));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 6);
}

TEST_F(ServiceLoginsTest, EachCellIsReadOnItsOwn) {
    Logins.SeedServiceRows();
    const QString id = *modEncryption::ScrambleText(QStringLiteral("user"));
    const QString password = *modEncryption::ScrambleText(QStringLiteral("テスト１ｱ"));
    // Each case gives the service, its two stored cells and the two texts to be shown. For
    // valuecom, "user" scrambles to 12 symbols and "kQ" makes 14, which is no multiple of three:
    // the whole ID then reads as empty, not as "user", while the password beside it is still read.
    const std::vector<std::tuple<QString, QVariant, QVariant, QString, QString>> cases{
        {"a8net", id, QVariant(), "user", ""},
        {"janet", UnreadableGroup(), password, "", "テスト１ｱ"},
        {"valuecom", id + QStringLiteral("kQ"), password, "", "テスト１ｱ"},
        {"acctrade", QStringLiteral("k"), QStringLiteral(""), "", ""},
    };
    for (const auto& [afid, storedId, storedPassword, shownId, shownPassword] : cases)
        Store->Run(QStringLiteral("UPDATE TAfiliateIDPass SET ID = ?, Password = ? WHERE AFID = ?"),
                   {storedId, storedPassword, afid});
    // An empty result would turn the janet case into a blank cell instead of an unreadable one,
    // and the case would pass without testing anything.
    ASSERT_FALSE(UnreadableGroup().isEmpty());

    const std::vector<ServiceLoginRow> rows = Logins.ReadRows().Rows;
    // The cases stand in display order, so case i belongs to row i. The assertion on AFID stops
    // the test if that no longer holds.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [afid, storedId, storedPassword, shownId, shownPassword] = cases[i];
        ASSERT_EQ(rows[i].AFID, afid);
        EXPECT_EQ(rows[i].ID, shownId) << afid.toStdString();
        EXPECT_EQ(rows[i].Password, shownPassword) << afid.toStdString();
        // The launcher and the A8 login read a service's login with the same policy.
        const StoredLogin login = Logins.Find(afid);
        EXPECT_EQ(login.LoginId, shownId) << afid.toStdString();
        EXPECT_EQ(login.Password, shownPassword) << afid.toStdString();
    }
    const StoredLogin none = Logins.Find(QStringLiteral("nosuch"));
    EXPECT_TRUE(none.LoginId.isEmpty() && none.Password.isEmpty());
}

TEST_F(ServiceLoginsTest, AnEditIsStoredTrimmedAndScrambledWithItsCaseKept) {
    Logins.SeedServiceRows();
    using Field = ServiceLogins::LoginField;
    // The cases run one after the other on the same a8net row, so a later ID replaces an earlier
    // one. The last case clears the ID.
    const std::vector<std::tuple<Field, QString, QString>> cases{
        {Field::ID, QStringLiteral("  MyUser01 "), QStringLiteral("MyUser01")},
        {Field::Password, QStringLiteral(" PassWord "), QStringLiteral("PassWord")},
        {Field::ID, QStringLiteral("ユーザー　名"), QStringLiteral("ユーザー　名")},
        // Only half-width spaces are trimmed: a full-width one or a tab belongs to the text.
        {Field::Password, QStringLiteral(" \u3000pw\t "), QStringLiteral("\u3000pw\t")},
        {Field::ID, QStringLiteral("   "), QString()},
    };
    for (const auto& [field, typed, plain] : cases) {
        const QString column = field == Field::ID ? QStringLiteral("ID") : QStringLiteral("Password");
        EXPECT_FALSE(Logins.StoreEdit(QStringLiteral("a8net"), field, typed));
        const QVariant stored = StoredCell(*Store, column, QStringLiteral("a8net"));
        // A cleared field is stored as empty text, not as Null: after an edit the cell is not Null
        // even for the typed text of three spaces.
        ASSERT_FALSE(stored.isNull()) << typed.toStdString();
        // Three symbols stand for one character, so "MyUser01" with its 8 characters takes 24 and
        // an empty text takes none.
        EXPECT_EQ(stored.toString().size(), 3 * plain.size());
        // Any text contains the empty text, so this check would fail for the cleared field.
        if (!plain.isEmpty()) {
            EXPECT_FALSE(stored.toString().contains(plain));
        }
        EXPECT_EQ(modEncryption::UnscrambleText(stored.toString()), plain);
    }
}

TEST_F(ServiceLoginsTest, AnEditThatCannotBeKeptLeavesTheStoreAsItWas) {
    Logins.SeedServiceRows();
    ASSERT_FALSE(
        Logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::ID, QStringLiteral("user")));
    const QVariant before = StoredCell(*Store, QStringLiteral("ID"), QStringLiteral("a8net"));

    // An emoji has no code; the wave dash and the yen sign would come back as ～ and a backslash.
    for (const QString& typed : {QStringLiteral("user😀"), QStringLiteral("a〜b"), QStringLiteral("¥100")}) {
        const auto refused = Logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::ID, typed);
        ASSERT_TRUE(refused) << typed.toStdString();
        EXPECT_EQ(refused->Why, ServiceLogins::EditRefusal::CannotHoldCharacter) << typed.toStdString();
        EXPECT_FALSE(refused->Message.isEmpty());
    }
    // As a plain value this key matches no row and gives NoSuchRow. If it were pasted into the SQL
    // text, its OR condition would be true for every row and the edit would reach them all.
    const auto unknown = Logins.StoreEdit(QStringLiteral("a8net' OR '1'='1"), ServiceLogins::LoginField::ID,
                                          QStringLiteral("other"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->Why, ServiceLogins::EditRefusal::NoSuchRow);
    EXPECT_EQ(StoredCell(*Store, QStringLiteral("ID"), QStringLiteral("a8net")), before);
    EXPECT_EQ(ListedServices(*Store), QStringList({"a8net"}));
}

TEST_F(ServiceLoginsTest, TheMainWindowListFollowsTheStoredIds) {
    Logins.SeedServiceRows();
    EXPECT_TRUE(ListedServices(*Store).isEmpty());
    using Field = ServiceLogins::LoginField;
    Logins.StoreEdit(QStringLiteral("acctrade"), Field::ID, QStringLiteral("trader"));
    // The edits are made in the opposite order to the display order, so the expected list shows
    // that the sort column decides and not the time of the edit. A password without an ID does not
    // put valuecom on the list.
    Logins.StoreEdit(QStringLiteral("a8net"), Field::ID, QStringLiteral("eight"));
    Logins.StoreEdit(QStringLiteral("valuecom"), Field::Password, QStringLiteral("only-a-password"));
    EXPECT_EQ(ListedServices(*Store), QStringList({"a8net", "acctrade"}));

    Logins.StoreEdit(QStringLiteral("a8net"), Field::ID, QStringLiteral(""));
    Logins.StoreEdit(QStringLiteral("janet"), Field::ID, QStringLiteral(" ja "));
    EXPECT_EQ(ListedServices(*Store), QStringList({"janet", "acctrade"}));
}

} // namespace
