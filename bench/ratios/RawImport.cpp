/*
 * Splits a report's text into records and writes them to a SQLite store in one transaction.
 * ReadReport yields the rows, and Run opens the store, sets it up and passes them to Import, which
 * looks up each key before inserting. KeptSums brackets those writes: its constructor subtracts
 * what the date and periods contribute to the sum tables, and Finish adds it back, so one must run
 * before the first action or reward row changes and the other after the last. Failures inside
 * Import travel as exceptions to Run, which rolls back and returns the text.
 */
#include "RawImport.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace RawImport {

namespace {

// Owns one prepared statement and lets binds be chained up to Step. Copying is deleted because two
// owners would finalize the same handle twice.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // On failure SQLite leaves the handle null, so nothing leaks even though the destructor
        // does not run when a constructor throws.
        if (sqlite3_prepare_v2(db, sql, -1, &Handle, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(Handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Text(int index, const std::string& value) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the string must stay
        // alive and unchanged until Step has run.
        sqlite3_bind_text(Handle, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        return *this;
    }
    Statement& Int(int index, std::int64_t value) {
        sqlite3_bind_int64(Handle, index, value);
        return *this;
    }
    Statement& Null(int index) {
        sqlite3_bind_null(Handle, index);
        return *this;
    }
    // Steps once; true when a row came back. The statement is reset for the next use.
    bool Step(std::int64_t* firstColumn = nullptr, std::string* firstText = nullptr) {
        const int rc = sqlite3_step(Handle);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(Handle)));
        const bool row = rc == SQLITE_ROW;
        if (row && firstColumn)
            *firstColumn = sqlite3_column_int64(Handle, 0);
        // A NULL column gives a null pointer; the caller's string then keeps its earlier value.
        if (row && firstText && sqlite3_column_text(Handle, 0))
            *firstText = reinterpret_cast<const char*>(sqlite3_column_text(Handle, 0));
        // Reset comes after the columns are copied out, because it invalidates their text.
        // Clearing the bindings drops pointers to strings that may be gone by the next use.
        sqlite3_reset(Handle);
        sqlite3_clear_bindings(Handle);
        return row;
    }

private:
    sqlite3_stmt* Handle = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before being freed and thrown.
        const std::string text = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// MAX over an empty table still returns one row holding NULL, which reads as 0, so the first ID is
// 1.
std::int64_t NextId(sqlite3* db, const char* sql) {
    Statement max(db, sql);
    std::int64_t value = 0;
    max.Step(&value);
    return value + 1;
}

// Keeps the digits and skips everything else: "1 200" builds 1, 12, 120, 1200. A minus counts only
// as the first character, and text without digits gives 0.
std::int64_t Number(const std::string& text) {
    std::int64_t value = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
    }
    return text.starts_with('-') ? -value : value;
}

// Takes yyyy/mm/dd and returns yyyymm. For "2024/01/15" and 2 months back, month 1 - 2 = -1
// becomes 11 and the year 2023, giving "202311". Text that is not numeric makes stoi throw.
std::string Ymid(const std::string& date, int monthsBack) {
    int year = std::stoi(date.substr(0, 4));
    int month = std::stoi(date.substr(5, 2)) - monthsBack;
    while (month < 1) {
        month += 12;
        --year;
    }
    // Two ints take at most 11 characters each, so 24 bytes also hold the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02d", year, month);
    return text;
}

void WritePlainFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    // The outcome is kept until the descriptor is closed, so a failure does not leak it. A short
    // write counts as a failure too.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

// Builds the placeholders of an IN list: 3 gives "?, ?, ?".
std::string Marks(size_t count) {
    std::string marks;
    for (size_t i = 0; i < count; ++i)
        marks += i ? ", ?" : "?";
    return marks;
}

// Turns a period ID into the form of the ActYM column: "202401" becomes "2024/01".
std::string MonthOf(const std::string& ymid) {
    return ymid.substr(0, 4) + "/" + ymid.substr(4, 2);
}

// The store's kept sums brought up to date the way the program does it, in the same set-based
// statements: the date's daily rows and the periods' rewards taken out before the rows are
// written, put back as they are after them.
class KeptSums {
public:
    KeptSums(sqlite3* db, const std::string& date, std::vector<std::string> periods,
             const std::string& earlierPeriod)
        : Db(db), Date(date), Month(date.substr(0, 7)), Periods(std::move(periods)) {
        // The month before holds the earlier months' rewards only while it is the oldest period.
        Statement earliest(Db, "SELECT YMID FROM TYMMaster ORDER BY YMID LIMIT 1");
        // Fixed-width yyyymm values sort in time order. Import has already added the earlier
        // period to TYMMaster, so in a store with nothing older it is the one found here.
        if (earliest.Step(nullptr, &Oldest) && Oldest == earlierPeriod)
            Periods.push_back(earlierPeriod);
        // Takes the date's current rows out of each program's month. If a month's YesUri is 500
        // and this date holds 120 of it, 380 remains, and Finish later adds the date's full new
        // sum to that.
        Statement actions(
            Db, "UPDATE TActionMonthSum AS m SET YesUri = m.YesUri - d.YesUri, YesUriCnt = "
                "m.YesUriCnt - d.YesUriCnt, YesReadCnt = m.YesReadCnt - d.YesReadCnt, YesClickCnt = "
                "m.YesClickCnt - d.YesClickCnt, YesInpCnt = m.YesInpCnt - d.YesInpCnt, RowCount = "
                "m.RowCount - d.RowCount FROM (SELECT ProID, SUM(YesUri) AS YesUri, SUM(YesUriCnt) AS "
                "YesUriCnt, SUM(YesReadCnt) AS YesReadCnt, SUM(YesClickCnt) AS YesClickCnt, "
                "SUM(YesInpCnt) AS YesInpCnt, COUNT(*) AS RowCount FROM TActionMaster WHERE ActDate = "
                "? GROUP BY ProID) d WHERE m.ActYM = ? AND m.ProID = d.ProID");
        actions.Text(1, Date).Text(2, Month).Step();
        // Does the same for all-time program totals, removing the rewards of the listed periods
        // while their old amounts can still be read.
        Statement programs(Db, ("UPDATE TRewardProgramSum AS s SET Total = s.Total - r.Total, RowCount = "
                                "s.RowCount - r.RowCount FROM (SELECT ProID, SUM(Reward) AS Total, COUNT(*) "
                                "AS RowCount FROM TRewardMaster WHERE YMID IN (" +
                                Marks(Periods.size()) + ") GROUP BY ProID) r WHERE s.ProID = r.ProID")
                                   .c_str());
        BindPeriods(programs).Step();
        Statement noReward(Db, "UPDATE TActionMonthSum AS m SET Reward = NULL FROM (SELECT ProID FROM "
                               "TRewardMaster WHERE YMID = ?) r WHERE m.ActYM = ? AND m.ProID = r.ProID");
        // MonthOf's temporary string lives to the end of the whole expression, so the uncopied
        // pointer is still valid when Step runs.
        for (const std::string& ymid : Periods)
            noReward.Text(1, ymid).Text(2, MonthOf(ymid)).Step();
    }

    void Finish() {
        // The day's sum is rebuilt, not adjusted. With GROUP BY, a date without actions inserts no
        // row at all.
        Statement dayGone(Db, "DELETE FROM TActionDaySum WHERE ActDate = ?");
        dayGone.Text(1, Date).Step();
        Statement day(Db, "INSERT INTO TActionDaySum SELECT ActDate, SUM(Uriage), SUM(YesUri), "
                          "SUM(MikakuteiUri), SUM(YesUriCnt), SUM(YesReadCnt), SUM(YesClickCnt), "
                          "SUM(YesInpCnt), COUNT(*) FROM TActionMaster WHERE ActDate = ? GROUP BY ActDate");
        day.Text(1, Date).Step();
        // A program new to the month gets a row with a NULL reward; an existing row keeps its
        // reward and gains the date's sums. The WHERE clause also stops SQLite from parsing ON
        // CONFLICT as a join condition.
        Statement month(
            Db, "INSERT INTO TActionMonthSum SELECT ?, ProID, SUM(YesUri), SUM(YesUriCnt), "
                "SUM(YesReadCnt), SUM(YesClickCnt), SUM(YesInpCnt), COUNT(*), NULL FROM TActionMaster "
                "WHERE ActDate = ? GROUP BY ProID ON CONFLICT (ActYM, ProID) DO UPDATE SET YesUri = "
                "YesUri + excluded.YesUri, YesUriCnt = YesUriCnt + excluded.YesUriCnt, YesReadCnt = "
                "YesReadCnt + excluded.YesReadCnt, YesClickCnt = YesClickCnt + excluded.YesClickCnt, "
                "YesInpCnt = YesInpCnt + excluded.YesInpCnt, RowCount = RowCount + excluded.RowCount");
        month.Text(1, Month).Text(2, Date).Step();
        // Empty rows go only after the addition, since a program whose sole rows were on this date
        // stands at zero in between.
        Statement monthEmpty(Db, "DELETE FROM TActionMonthSum WHERE ActYM = ? AND RowCount = 0");
        monthEmpty.Text(1, Month).Step();
        const std::string in = Marks(Periods.size());
        Statement programs(Db, ("INSERT INTO TRewardProgramSum SELECT ProID, SUM(Reward), COUNT(*) FROM "
                                "TRewardMaster WHERE YMID IN (" +
                                in +
                                ") GROUP BY ProID ON CONFLICT (ProID) DO UPDATE SET Total = Total + "
                                "excluded.Total, RowCount = RowCount + excluded.RowCount")
                                   .c_str());
        BindPeriods(programs).Step();
        Statement programsEmpty(Db, "DELETE FROM TRewardProgramSum WHERE RowCount = 0");
        programsEmpty.Step();
        Statement periodsGone(Db, ("DELETE FROM TRewardPeriodSum WHERE YMID IN (" + in + ")").c_str());
        BindPeriods(periodsGone).Step();
        Statement periods(Db, ("INSERT INTO TRewardPeriodSum SELECT YMID, SUM(Reward), COUNT(*) FROM "
                               "TRewardMaster WHERE YMID IN (" +
                               in + ") GROUP BY YMID")
                                  .c_str());
        BindPeriods(periods).Step();
        // Runs after the month rows are in place, because it updates and never inserts. IS NOT
        // treats NULL as a value, so cleared rewards are filled in and equal ones are not
        // rewritten.
        Statement reward(Db, "UPDATE TActionMonthSum AS m SET Reward = r.Reward FROM (SELECT ProID, Reward "
                             "FROM TRewardMaster WHERE YMID = ?) r WHERE m.ActYM = ? AND m.ProID = r.ProID "
                             "AND m.Reward IS NOT r.Reward");
        for (const std::string& ymid : Periods)
            reward.Text(1, ymid).Text(2, MonthOf(ymid)).Step();
    }

private:
    // Parameters count from 1, and their number must match the Marks list built from the same
    // Periods. The bound pointers refer to the member strings, which outlive the statement.
    Statement& BindPeriods(Statement& statement) const {
        for (size_t i = 0; i < Periods.size(); ++i)
            statement.Text(static_cast<int>(i + 1), Periods[i]);
        return statement;
    }

    // Borrowed: Run closes the connection after Import, and this object with it, is done.
    sqlite3* Db;
    std::string Date;
    std::string Month;
    std::vector<std::string> Periods;
    std::string Oldest;
};

void Import(sqlite3* db, const std::string& folder, const std::string& date, const Records& records,
            bool keepSums) {
    Exec(db, "BEGIN");
    Statement findPeriod(db, "SELECT 1 FROM TYMMaster WHERE YMID = ?");
    Statement addPeriod(db, "INSERT INTO TYMMaster (YMID, YMName) VALUES (?, ?)");
    // For 2024/01/15 these are 202401, 202312 and 202311. Rewards are written for the first two;
    // the third gets only its period row and the oldest-period check.
    const std::string periods[] = {Ymid(date, 0), Ymid(date, 1), Ymid(date, 2)};
    for (const std::string& ymid : periods) {
        if (!findPeriod.Text(1, ymid).Step())
            addPeriod.Text(1, ymid).Text(2, ymid).Step();
    }
    // Must be built after the periods are added and before the loop below changes any row it
    // subtracts.
    std::optional<KeptSums> sums;
    if (keepSums)
        sums.emplace(db, date, std::vector<std::string>{periods[0], periods[1]}, periods[2]);
    Statement findAdvertiser(db, "SELECT 1 FROM TADMaster WHERE ADID = ?");
    Statement addAdvertiser(db, "INSERT INTO TADMaster (ADID, ADName) VALUES (?, ?)");
    Statement findCategory(db, "SELECT CateID FROM TCategoryMaster WHERE CateName = ?");
    Statement addCategory(db, "INSERT INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)");
    Statement findProgram(db, "SELECT 1 FROM TProgramMaster WHERE ProID = ?");
    Statement addProgram(db, "INSERT INTO TProgramMaster (ProID, ProName, CateID, ADID, StartDate, EndDate, "
                             "ContractDate, State) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Statement findAction(db, "SELECT 1 FROM TActionMaster WHERE ProID = ? AND ActDate = ?");
    Statement addAction(
        db, "INSERT INTO TActionMaster (ActID, ProID, ActDate, Uriage, YesUri, MikakuteiUri, "
            "YesUriCnt, YesReadCnt, YesClickCnt, YesInpCnt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement findReward(db, "SELECT RewardID FROM TRewardMaster WHERE ProID = ? AND YMID = ?");
    Statement setReward(db, "UPDATE TRewardMaster SET Reward = ? WHERE RewardID = ?");
    Statement addReward(db, "INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES (?, ?, ?, ?)");
    // The next IDs are read once and then counted up in memory, which holds as long as nothing
    // else inserts into these tables during the import.
    std::int64_t cateId = NextId(db, "SELECT MAX(CateID) FROM TCategoryMaster");
    std::int64_t actId = NextId(db, "SELECT MAX(ActID) FROM TActionMaster");
    std::int64_t rewardId = NextId(db, "SELECT MAX(RewardID) FROM TRewardMaster");
    std::unordered_set<std::string> folders;
    ::mkdir((folder + "/data").c_str(), 0777);

    for (const Record& r : records) {
        const std::string& adId = r.at(0);
        const std::string& proId = r.at(3);
        // A known program skips this whole block, so its file, names and category stay as they
        // are. A program repeated in the report is found the second time, as the transaction sees
        // its own inserts.
        if (!findProgram.Text(1, proId).Step()) {
            const std::string adFolder = folder + "/data/" + adId;
            if (folders.insert(adFolder).second)
                ::mkdir(adFolder.c_str(), 0777);
            // The file lies outside the transaction. After a rollback it remains, and a later
            // import that still finds the program missing overwrites it.
            WritePlainFile(adFolder + "/" + proId + ".txt", r.at(5) + "\r\n" + r.at(8) + "\r\n");
            if (!findAdvertiser.Text(1, adId).Step())
                addAdvertiser.Text(1, adId).Text(2, r.at(1)).Step();
            std::int64_t category = 0;
            if (!findCategory.Text(1, r.at(2)).Step(&category)) {
                category = cateId++;
                addCategory.Int(1, category).Text(2, r.at(2)).Step();
            }
            addProgram.Text(1, proId).Text(2, r.at(4)).Int(3, category).Text(4, adId).Text(5, r.at(6));
            // A missing end date is stored as NULL, not as empty text.
            if (r.at(7).empty())
                addProgram.Null(6);
            else
                addProgram.Text(6, r.at(7));
            addProgram.Text(7, r.at(9)).Int(8, 1).Step();
        }
        // An action already stored for this program and date is kept unchanged, so the first one
        // wins.
        if (!findAction.Text(1, proId).Text(2, date).Step()) {
            addAction.Int(1, actId++).Text(2, proId).Text(3, date);
            // Cell numbers for parameters 4 to 10: i = 0 puts cell 10 in Uriage, i = 1 puts cell
            // 13 in YesUri, and i = 6 puts cell 18 in YesInpCnt.
            const int columns[] = {10, 13, 14, 15, 16, 17, 18};
            for (int i = 0; i < 7; ++i)
                addAction.Int(4 + i, Number(r.at(static_cast<size_t>(columns[i]))));
            addAction.Step();
        }
        // Cell 10 goes to the report's own month and cell 11 to the month before. An amount of
        // zero or less leaves any stored reward alone.
        for (int back = 0; back < 2; ++back) {
            const std::int64_t reward = Number(r.at(static_cast<size_t>(10 + back)));
            if (reward <= 0)
                continue;
            std::int64_t existing = 0;
            if (findReward.Text(1, proId).Text(2, periods[back]).Step(&existing))
                setReward.Int(1, reward).Int(2, existing).Step();
            else
                addReward.Int(1, rewardId++).Text(2, periods[back]).Text(3, proId).Int(4, reward).Step();
        }
    }
    // Runs before COMMIT, so rows and sums become visible together or not at all.
    if (sums)
        sums->Finish();
    Exec(db, "COMMIT");
}

} // namespace

// A file that cannot be opened gives no records, just like one holding only a header.
Records ReadReport(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    Records records;
    std::string line;
    bool header = true;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (header || line.empty()) {
            header = false;
            continue;
        }
        Record cells;
        std::stringstream split(line);
        std::string cell;
        while (std::getline(split, cell, ','))
            cells.push_back(cell);
        // Pads short rows with empty cells, including a trailing empty one that getline does not
        // report, so the fixed cell numbers used by Import exist. Extra cells are cut off.
        cells.resize(21);
        records.push_back(std::move(cells));
    }
    return records;
}

std::string Run(const std::string& programFolder, const std::string& reportDate, const Records& records,
                bool keepSums) {
    sqlite3* db = nullptr;
    const std::string path = programFolder + "/afdata.mdb";
    // Without the create flag a missing store is an error instead of a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a connection, which holds the message and must be
        // closed, so the text is copied first.
        const std::string error = db ? sqlite3_errmsg(db) : "cannot open the store";
        sqlite3_close(db);
        return error;
    }
    std::string error;
    try {
        Exec(db, "PRAGMA journal_mode=WAL");
        Exec(db, "PRAGMA synchronous=FULL");
        Exec(db, "PRAGMA cache_size=-65536");
        // Without the store's triggers, as the program: both bring the sums up to date once per
        // import instead of row by row.
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        Import(db, programFolder, reportDate, records, keepSums);
    } catch (const std::exception& failure) {
        error = failure.what();
        // Import's statements are already finalized by the unwinding. If the failure came before
        // BEGIN, this call fails too and its result is ignored.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return error;
}

} // namespace RawImport
