#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <variant>
#include <vector>

class StoreDb;

// Rows of the designed tables written straight into a test store, as an import or the windows
// would leave them: one builder a table, each field with a plain default so that a test names
// only what it is about.
//
//   StoreRows::Add(store, StoreRows::Program{.ProID = "p1", .ProName = "一"});
//   StoreRows::Add(store, StoreRows::Day{.ProID = "p1", .ActDate = "2005/01/17", .Uriage = 100});
//
// A Null ID (ActID, RewardID) lets SQLite choose it. Every value is a bound parameter.
namespace StoreRows {

struct Category {
    int CateID = 1;
    QString CateName{}; // empty: "カテゴリ<CateID>"
};

struct Advertiser {
    QString ADID = QStringLiteral("ad1");
    QString ADName{}; // empty: "広告主<ADID>"
};

struct Program {
    QString ProID{};
    QString ProName{};
    int CateID = 1;
    QString ADID = QStringLiteral("ad1");
    QString StartDate = QStringLiteral("2005/01/01");
    QVariant EndDate = QStringLiteral("2006/12/31"); // Null: no end date
    QString ContractDate = QStringLiteral("2004/12/20");
    int State = 1;
};

// A program's figures of one day (TActionMaster).
struct Day {
    QVariant ActID{};
    QString ProID{};
    QString ActDate{};
    qint64 Uriage = 0;
    qint64 YesUri = 0;
    qint64 MikakuteiUri = 0;
    qint64 YesUriCnt = 0;
    qint64 YesReadCnt = 0;
    qint64 YesClickCnt = 0;
    qint64 YesInpCnt = 0;
};

// A program's reward of one period (TRewardMaster).
struct Reward {
    QVariant RewardID{};
    QString YMID{};
    QString ProID{};
    qint64 Amount = 0;
};

// A period (TYMMaster).
struct Period {
    QString YMID{};
    QString YMName{};
};

// A row of the login table; the ID and the password are scrambled as the table keeps them, and
// nullopt stores a Null.
struct Login {
    QString AFID{};
    QString AFName{};
    int Sort = 0;
    std::optional<QString> ID{};
    std::optional<QString> Password{};
};

// The program password's row, as kept (a hash, the empty text, or Null).
struct ProgramPassword {
    QVariant Kept{};
};

// Any of the rows of the designed tables but the login table's: each its own type above, so that a
// test names its fields; a std::vector<Row> suits a table of cases that each start from a few rows.
using Row = std::variant<Category, Advertiser, Program, Day, Reward, Period>;

void Add(StoreDb& store, const Row& row);
void Add(StoreDb& store, const std::vector<Row>& rows);
void Add(StoreDb& store, const Login& row);
void Add(StoreDb& store, const ProgramPassword& row);

// The program with its category and advertiser, each added under its default name unless the
// store has it already.
void AddWithOwners(StoreDb& store, const Program& row);

// Many rows of the same tables through statements prepared once, for the stores of the benchmarks.
// Runs in the caller's transaction, if any.
class Writer {
public:
    explicit Writer(StoreDb& store);

    void Add(const Row& row);

private:
    StoreDb& Store;
    std::array<std::optional<QSqlQuery>, std::variant_size_v<Row>> Statements;
};

} // namespace StoreRows
