#include "RawImport.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace RawImport {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &Handle, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(Handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Text(int index, const std::string& value) {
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
    bool Step(std::int64_t* firstColumn = nullptr) {
        const int rc = sqlite3_step(Handle);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(Handle)));
        const bool row = rc == SQLITE_ROW;
        if (row && firstColumn)
            *firstColumn = sqlite3_column_int64(Handle, 0);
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
        const std::string text = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

std::int64_t NextId(sqlite3* db, const char* sql) {
    Statement max(db, sql);
    std::int64_t value = 0;
    max.Step(&value);
    return value + 1;
}

std::int64_t Number(const std::string& text) {
    std::int64_t value = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
    }
    return text.starts_with('-') ? -value : value;
}

std::string Ymid(const std::string& date, int monthsBack) {
    int year = std::stoi(date.substr(0, 4));
    int month = std::stoi(date.substr(5, 2)) - monthsBack;
    while (month < 1) {
        month += 12;
        --year;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02d", year, month);
    return text;
}

void WritePlainFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

void Import(sqlite3* db, const std::string& folder, const std::string& date, const Records& records) {
    Exec(db, "BEGIN");
    Statement findPeriod(db, "SELECT 1 FROM TYMMaster WHERE YMID = ?");
    Statement addPeriod(db, "INSERT INTO TYMMaster (YMID, YMName) VALUES (?, ?)");
    const std::string periods[] = {Ymid(date, 0), Ymid(date, 1), Ymid(date, 2)};
    for (const std::string& ymid : periods) {
        if (!findPeriod.Text(1, ymid).Step())
            addPeriod.Text(1, ymid).Text(2, ymid).Step();
    }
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
    std::int64_t cateId = NextId(db, "SELECT MAX(CateID) FROM TCategoryMaster");
    std::int64_t actId = NextId(db, "SELECT MAX(ActID) FROM TActionMaster");
    std::int64_t rewardId = NextId(db, "SELECT MAX(RewardID) FROM TRewardMaster");
    std::unordered_set<std::string> folders;
    ::mkdir((folder + "/data").c_str(), 0777);

    for (const Record& r : records) {
        const std::string& adId = r.at(0);
        const std::string& proId = r.at(3);
        if (!findProgram.Text(1, proId).Step()) {
            const std::string adFolder = folder + "/data/" + adId;
            if (folders.insert(adFolder).second)
                ::mkdir(adFolder.c_str(), 0777);
            WritePlainFile(adFolder + "/" + proId + ".txt", r.at(5) + "\r\n" + r.at(8) + "\r\n");
            if (!findAdvertiser.Text(1, adId).Step())
                addAdvertiser.Text(1, adId).Text(2, r.at(1)).Step();
            std::int64_t category = 0;
            if (!findCategory.Text(1, r.at(2)).Step(&category)) {
                category = cateId++;
                addCategory.Int(1, category).Text(2, r.at(2)).Step();
            }
            addProgram.Text(1, proId).Text(2, r.at(4)).Int(3, category).Text(4, adId).Text(5, r.at(6));
            if (r.at(7).empty())
                addProgram.Null(6);
            else
                addProgram.Text(6, r.at(7));
            addProgram.Text(7, r.at(9)).Int(8, 1).Step();
        }
        if (!findAction.Text(1, proId).Text(2, date).Step()) {
            addAction.Int(1, actId++).Text(2, proId).Text(3, date);
            const int columns[] = {10, 13, 14, 15, 16, 17, 18};
            for (int i = 0; i < 7; ++i)
                addAction.Int(4 + i, Number(r.at(static_cast<size_t>(columns[i]))));
            addAction.Step();
        }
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
    Exec(db, "COMMIT");
}

} // namespace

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
        cells.resize(21);
        records.push_back(std::move(cells));
    }
    return records;
}

std::string Run(const std::string& programFolder, const std::string& reportDate, const Records& records) {
    sqlite3* db = nullptr;
    const std::string path = programFolder + "/afdata.mdb";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string error = db ? sqlite3_errmsg(db) : "cannot open the store";
        sqlite3_close(db);
        return error;
    }
    std::string error;
    try {
        Exec(db, "PRAGMA journal_mode=WAL");
        Exec(db, "PRAGMA synchronous=FULL");
        Exec(db, "PRAGMA cache_size=-65536");
        // The rows alone, as before the store kept sums: without its triggers, which the program
        // also switches off while it brings the sums up to date once per import.
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        Import(db, programFolder, reportDate, records);
    } catch (const std::exception& failure) {
        error = failure.what();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return error;
}

} // namespace RawImport
