-- The store of one user. Keys spelled INTEGER PRIMARY KEY are rowid aliases.
-- Money and counts are whole numbers within the 32-bit range the windows show.
-- This is schema 6 (PRAGMA user_version): a change here raises StoreSchema::CurrentVersion and adds
-- the upgrade step of older stores in StoreSchema.cpp.

CREATE TABLE TStoreKeyMaster (
    KeyHash TEXT NOT NULL
);

CREATE TABLE TAfiliateIDPass (
    AFID TEXT NOT NULL PRIMARY KEY CHECK (length(AFID) <= 20),
    AFName TEXT NOT NULL,
    sort INTEGER NOT NULL CHECK (sort BETWEEN 0 AND 255),
    ID TEXT,
    Password TEXT
);

CREATE TABLE LoginPassword (
    password TEXT
);

CREATE TABLE TCategoryMaster (
    CateID INTEGER PRIMARY KEY,
    CateName TEXT NOT NULL UNIQUE
);

CREATE TABLE TADMaster (
    ADID TEXT NOT NULL PRIMARY KEY,
    ADName TEXT NOT NULL
);

CREATE TABLE TProgramMaster (
    ProID TEXT NOT NULL PRIMARY KEY,
    ProName TEXT NOT NULL CHECK (length(ProName) <= 255),
    CateID INTEGER NOT NULL,
    ADID TEXT NOT NULL,
    StartDate TEXT NOT NULL,
    EndDate TEXT,
    ContractDate TEXT NOT NULL,
    State INTEGER NOT NULL CHECK (State IN (0, 1))
);
CREATE INDEX IX_TProgramMaster_Tree ON TProgramMaster (CateID, ADID, ProID);

CREATE TABLE TActionMaster (
    ActID INTEGER PRIMARY KEY,
    ProID TEXT NOT NULL,
    ActDate TEXT NOT NULL,
    Uriage INTEGER NOT NULL CHECK (Uriage BETWEEN -2147483648 AND 2147483647),
    YesUri INTEGER NOT NULL CHECK (YesUri BETWEEN -2147483648 AND 2147483647),
    MikakuteiUri INTEGER NOT NULL CHECK (MikakuteiUri BETWEEN -2147483648 AND 2147483647),
    YesUriCnt INTEGER NOT NULL CHECK (YesUriCnt BETWEEN -2147483648 AND 2147483647),
    YesReadCnt INTEGER NOT NULL CHECK (YesReadCnt BETWEEN -2147483648 AND 2147483647),
    YesClickCnt INTEGER NOT NULL CHECK (YesClickCnt BETWEEN -2147483648 AND 2147483647),
    YesInpCnt INTEGER NOT NULL CHECK (YesInpCnt BETWEEN -2147483648 AND 2147483647),
    UNIQUE (ProID, ActDate)
);
CREATE INDEX IX_TActionMaster_ActDate ON TActionMaster (ActDate);
-- The month of a daily row, as QAADTotal groups and filters by it.
CREATE INDEX IX_TActionMaster_Month ON TActionMaster (substr(ActDate, 1, 7), ProID);

CREATE TABLE TRewardMaster (
    RewardID INTEGER PRIMARY KEY,
    YMID TEXT NOT NULL CHECK (length(YMID) = 6),
    ProID TEXT NOT NULL,
    Reward INTEGER NOT NULL CHECK (Reward BETWEEN -2147483648 AND 2147483647),
    UNIQUE (ProID, YMID)
);
CREATE INDEX IX_TRewardMaster_Period ON TRewardMaster (YMID, Reward);
CREATE INDEX IX_TRewardMaster_Program ON TRewardMaster (ProID, Reward);

CREATE TABLE TYMMaster (
    YMID TEXT NOT NULL PRIMARY KEY CHECK (length(YMID) = 6),
    YMName TEXT NOT NULL
);

-- How far each ID column runs from 1 without a gap, as the last import left it, so that the
-- next import need not count the table. Deleting a row or changing an ID forgets it.
CREATE TABLE TIdMaster (
    TableName TEXT NOT NULL PRIMARY KEY,
    DenseEnd INTEGER NOT NULL
);
CREATE TRIGGER TCategoryMaster_IdGone AFTER DELETE ON TCategoryMaster BEGIN DELETE FROM TIdMaster WHERE TableName = 'TCategoryMaster'; END;
CREATE TRIGGER TCategoryMaster_IdMoved AFTER UPDATE OF CateID ON TCategoryMaster BEGIN DELETE FROM TIdMaster WHERE TableName = 'TCategoryMaster'; END;
CREATE TRIGGER TActionMaster_IdGone AFTER DELETE ON TActionMaster BEGIN DELETE FROM TIdMaster WHERE TableName = 'TActionMaster'; END;
CREATE TRIGGER TActionMaster_IdMoved AFTER UPDATE OF ActID ON TActionMaster BEGIN DELETE FROM TIdMaster WHERE TableName = 'TActionMaster'; END;
CREATE TRIGGER TRewardMaster_IdGone AFTER DELETE ON TRewardMaster BEGIN DELETE FROM TIdMaster WHERE TableName = 'TRewardMaster'; END;
CREATE TRIGGER TRewardMaster_IdMoved AFTER UPDATE OF RewardID ON TRewardMaster BEGIN DELETE FROM TIdMaster WHERE TableName = 'TRewardMaster'; END;

-- One row per import, newest last. UndoData is the changeset that takes the import back out of
-- the designed tables; it is dropped once the import is undone or has grown old. Source says
-- what made it: the import window, perukion-cli import or perukion-cli fetch (a column added
-- to the table, hence its place).
CREATE TABLE TImportLog (
    ImportID INTEGER PRIMARY KEY,
    ReportDate TEXT NOT NULL,
    FileName TEXT NOT NULL,
    FileHash TEXT NOT NULL,
    RecordsRead INTEGER NOT NULL,
    ProgramsAdded INTEGER NOT NULL,
    ActionsAdded INTEGER NOT NULL,
    RewardsWritten INTEGER NOT NULL,
    StartedAt TEXT NOT NULL,
    EndedAt TEXT NOT NULL,
    Undone INTEGER NOT NULL DEFAULT 0 CHECK (Undone IN (0, 1)),
    UndoData BLOB
, Source TEXT NOT NULL DEFAULT 'window' CHECK (Source IN ('window', 'import', 'fetch')));
CREATE INDEX IX_TImportLog_FileHash ON TImportLog (FileHash);

-- One row per run of the daily fetch that got past the lock, newest last; the last 100 are kept.
CREATE TABLE TFetchLog (
    FetchID INTEGER PRIMARY KEY,
    FetchedAt TEXT NOT NULL,
    Outcome TEXT NOT NULL CHECK (Outcome IN ('imported', 'nothing-new', 'refused', 'failed')),
    Message TEXT NOT NULL,
    ReportDate TEXT
);

-- The results of the other services, each in the smallest unit of its currency (yen, cents).
-- ResultKey is the service's own result ID, or the result's date, name, reward and its
-- occurrence among equal rows of its file, so that a file read again updates instead of adding.
CREATE TABLE TServiceResult (
    ResultID INTEGER PRIMARY KEY,
    AFID TEXT NOT NULL,
    ResultKey TEXT NOT NULL,
    ResultDate TEXT NOT NULL,
    ResultYM TEXT NOT NULL CHECK (length(ResultYM) = 6),
    ItemName TEXT NOT NULL,
    Sales INTEGER,
    Reward INTEGER NOT NULL,
    Currency TEXT NOT NULL,
    Status TEXT NOT NULL CHECK (Status IN ('confirmed', 'pending', 'rejected')),
    ServiceResultID TEXT,
    SourceFile TEXT NOT NULL,
    ImportedAt TEXT NOT NULL,
    UNIQUE (AFID, ResultKey)
);
CREATE INDEX IX_TServiceResult_Month ON TServiceResult (ResultYM, AFID, Currency, Status, Reward);

-- The column mapping the user saved for a service's report, found again by its header line.
CREATE TABLE TServiceMapping (
    AFID TEXT NOT NULL,
    HeaderLine TEXT NOT NULL,
    Mapping TEXT NOT NULL,
    SavedAt TEXT NOT NULL,
    PRIMARY KEY (AFID, HeaderLine)
);

-- The other services' files read to their end, so that the same file again is asked about.
CREATE TABLE TServiceFileMaster (
    AFID TEXT NOT NULL,
    FileHash TEXT NOT NULL,
    FileName TEXT NOT NULL,
    ImportedAt TEXT NOT NULL,
    Records INTEGER NOT NULL,
    PRIMARY KEY (AFID, FileHash)
);

-- The program's own choices for this store, beside the designed tables: where the service
-- passwords live (PasswordPlace: keyring or store) and the store's random ID (StoreId) that
-- names its items in the desktop keyring.
CREATE TABLE TChoiceMaster (
    Name TEXT NOT NULL PRIMARY KEY,
    Value TEXT NOT NULL
);

-- Period totals, oldest period first.
CREATE VIEW QRYMTotal AS
SELECT y.YMID AS YMID,
       y.YMName AS YMName,
       COALESCE((SELECT SUM(r.Reward) FROM TRewardMaster r WHERE r.YMID = y.YMID), 0) AS Total
FROM TYMMaster y
ORDER BY y.YMID;

-- Program totals over all periods, largest first. Grouped once, so the order by Total reuses the
-- sum instead of summing each program's rewards again.
CREATE VIEW QRADTotal AS
SELECT p.ProName AS ProName,
       COALESCE(SUM(r.Reward), 0) AS Total,
       p.ProID AS ProID
FROM TProgramMaster p
LEFT JOIN TRewardMaster r ON r.ProID = p.ProID
GROUP BY p.ProID
ORDER BY Total DESC, p.ProID;

-- Day totals over all programs.
CREATE VIEW QADateMaster AS
SELECT a.ActDate AS ActDate,
       COALESCE(SUM(a.Uriage), 0) AS Uriage,
       COALESCE(SUM(a.YesUri), 0) AS YesUri,
       COALESCE(SUM(a.MikakuteiUri), 0) AS MikakuteiUri,
       COALESCE(SUM(a.YesUriCnt), 0) AS YesUriCnt,
       COALESCE(SUM(a.YesReadCnt), 0) AS YesReadCnt,
       COALESCE(SUM(a.YesClickCnt), 0) AS YesClickCnt,
       COALESCE(SUM(a.YesInpCnt), 0) AS YesInpCnt
FROM TActionMaster a
GROUP BY a.ActDate
ORDER BY a.ActDate;

-- Month and program: the month's daily figures summed and the month's confirmed reward,
-- largest reward first. ActYM is the expression of IX_TActionMaster_Month, so a filter on
-- it is a range on that index; names and rewards are looked up once per program, after
-- the month's rows are summed.
CREATE VIEW QAADTotal AS
SELECT m.ActYM AS ActYM,
       p.ProName AS ProName,
       COALESCE(r.Reward, 0) AS Reward,
       m.YesUri AS YesUri,
       m.YesUriCnt AS YesUriCnt,
       m.YesReadCnt AS YesReadCnt,
       m.YesClickCnt AS YesClickCnt,
       m.YesInpCnt AS YesInpCnt,
       m.ProID AS ProID
FROM (SELECT substr(a.ActDate, 1, 7) AS ActYM,
             a.ProID AS ProID,
             COALESCE(SUM(a.YesUri), 0) AS YesUri,
             COALESCE(SUM(a.YesUriCnt), 0) AS YesUriCnt,
             COALESCE(SUM(a.YesReadCnt), 0) AS YesReadCnt,
             COALESCE(SUM(a.YesClickCnt), 0) AS YesClickCnt,
             COALESCE(SUM(a.YesInpCnt), 0) AS YesInpCnt
      FROM TActionMaster a
      GROUP BY substr(a.ActDate, 1, 7), a.ProID) m
JOIN TProgramMaster p ON p.ProID = m.ProID
LEFT JOIN TRewardMaster r ON r.ProID = m.ProID AND r.YMID = substr(m.ActYM, 1, 4) || substr(m.ActYM, 6, 2)
ORDER BY ActYM, Reward DESC, YesUri DESC, ProID;

-- One program's row of one report date, largest month-to-date reward first.
CREATE VIEW QADayReport AS
SELECT a.ActDate AS ActDate,
       p.ProName AS ProName,
       a.Uriage AS Uriage,
       a.YesUri AS YesUri,
       a.MikakuteiUri AS MikakuteiUri,
       a.YesUriCnt AS YesUriCnt,
       a.YesReadCnt AS YesReadCnt,
       a.YesClickCnt AS YesClickCnt,
       a.YesInpCnt AS YesInpCnt,
       a.ProID AS ProID
FROM TActionMaster a
JOIN TProgramMaster p ON p.ProID = a.ProID
ORDER BY a.ActDate, a.Uriage DESC, a.YesUri DESC, a.ProID;

-- Programs with their category and advertiser names, in the order of the program tree.
CREATE VIEW QProgramMaster AS
SELECT p.ProID AS ProID,
       p.ProName AS ProName,
       p.CateID AS CateID,
       COALESCE(c.CateName, '') AS CateName,
       p.ADID AS ADID,
       COALESCE(d.ADName, '') AS ADName,
       p.StartDate AS StartDate,
       p.EndDate AS EndDate,
       p.ContractDate AS ContractDate
FROM TProgramMaster p
LEFT JOIN TCategoryMaster c ON c.CateID = p.CateID
LEFT JOIN TADMaster d ON d.ADID = p.ADID
ORDER BY p.CateID, p.ADID, p.ProID;
