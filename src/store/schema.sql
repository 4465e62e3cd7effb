-- The store of one user. Keys spelled INTEGER PRIMARY KEY are rowid aliases.
-- Money and counts are whole numbers within the 32-bit range the windows show.
-- This is schema 9 (PRAGMA user_version): a change here raises StoreSchema::CurrentVersion and adds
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

CREATE TABLE TRewardMaster (
    RewardID INTEGER PRIMARY KEY,
    YMID TEXT NOT NULL CHECK (length(YMID) = 6),
    ProID TEXT NOT NULL,
    Reward INTEGER NOT NULL CHECK (Reward BETWEEN -2147483648 AND 2147483647),
    UNIQUE (ProID, YMID)
);
-- A period's rewards with their programs, so that the sums of a period are read from the index alone.
CREATE INDEX IX_TRewardMaster_Period ON TRewardMaster (YMID, ProID, Reward);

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
-- to the table, hence its place). Service is the service whose report it read (AFID; every import
-- before the column was A8's); another service's import keeps no ReportDate, its results added in
-- ActionsAdded and those changed in RewardsWritten. UndoHash is the SHA-256 of UndoData as kept,
-- checked before it is used; Retired says why a schema step dropped UndoData.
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
, Source TEXT NOT NULL DEFAULT 'window' CHECK (Source IN ('window', 'import', 'fetch')), Service TEXT NOT NULL DEFAULT 'a8net', UndoHash TEXT, Retired TEXT);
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
-- A service's results by month, with what their sums need, so that they are summed from the index.
CREATE INDEX IX_TServiceResult_Sums ON TServiceResult (AFID, ResultYM, Currency, Status, Reward);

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

-- What the newest reports say about each program, beside TProgramMaster (which keeps what the
-- first report said): the 終了日 and 状態 texts of the newest completed import that listed it and
-- the report date on which each took its value. Listed is 1 while the newest counted report lists
-- the program, and LastListed is then NULL; otherwise LastListed is the report date that last
-- listed it. So a day's import writes only the programs that changed, came, came back or went
-- missing. An import writes the table and its undo takes it back. A row made by the upgrade keeps
-- the 終了日 the store had, no 状態 (NULL until a report lists the program again) and, as
-- LastListed, the last report date with the program's daily figures; EndChanged and StateChanged
-- are NULL while the value is the one the row began with. StateBefore is the 状態 text before the
-- last change.
CREATE TABLE TProgramReportMaster (
    ProID TEXT NOT NULL PRIMARY KEY,
    EndDate TEXT NOT NULL,
    EndChanged TEXT,
    State TEXT,
    StateBefore TEXT,
    StateChanged TEXT,
    Listed INTEGER NOT NULL DEFAULT 0 CHECK (Listed IN (0, 1)),
    LastListed TEXT
);

-- The report date of every completed import (a stopped one is no report), as the counting of
-- the newest reports needs them.
CREATE TABLE TReportDateMaster (
    ReportDate TEXT NOT NULL PRIMARY KEY
);

-- The endings the user marked as seen: Seen is what the program's row said then. No import
-- writes it, so no undo records it.
CREATE TABLE TEndingSeenMaster (
    ProID TEXT NOT NULL PRIMARY KEY,
    Seen TEXT NOT NULL
);

-- Sums that the triggers below keep in step with every change of their rows (an import and its
-- undo switch the connection's triggers off and bring the sums up to date at once, KeptSums), so that the totals views read one row
-- per period, program, day or month instead of summing all the rows each time. RowCount counts the rows summed; a sum whose rows are all gone is deleted, so each table
-- holds exactly the groups that its rows form.
CREATE TABLE TRewardPeriodSum (
    YMID TEXT NOT NULL PRIMARY KEY,
    Total INTEGER NOT NULL,
    RowCount INTEGER NOT NULL
) WITHOUT ROWID;

CREATE TABLE TRewardProgramSum (
    ProID TEXT NOT NULL PRIMARY KEY,
    Total INTEGER NOT NULL,
    RowCount INTEGER NOT NULL
) WITHOUT ROWID;

CREATE TABLE TActionDaySum (
    ActDate TEXT NOT NULL PRIMARY KEY,
    Uriage INTEGER NOT NULL,
    YesUri INTEGER NOT NULL,
    MikakuteiUri INTEGER NOT NULL,
    YesUriCnt INTEGER NOT NULL,
    YesReadCnt INTEGER NOT NULL,
    YesClickCnt INTEGER NOT NULL,
    YesInpCnt INTEGER NOT NULL,
    RowCount INTEGER NOT NULL
) WITHOUT ROWID;

-- ActYM is substr(ActDate, 1, 7); Reward is the program's reward of that month (TRewardMaster's
-- YMID written without the slash), or NULL while it has none.
CREATE TABLE TActionMonthSum (
    ActYM TEXT NOT NULL,
    ProID TEXT NOT NULL,
    YesUri INTEGER NOT NULL,
    YesUriCnt INTEGER NOT NULL,
    YesReadCnt INTEGER NOT NULL,
    YesClickCnt INTEGER NOT NULL,
    YesInpCnt INTEGER NOT NULL,
    RowCount INTEGER NOT NULL,
    Reward INTEGER,
    PRIMARY KEY (ActYM, ProID)
) WITHOUT ROWID;

-- Unlike the sums above, kept by ServiceResultImport, the only writer of TServiceResult: a trigger per
-- result would cost a 10,000-row import about a third more.
CREATE TABLE TServiceMonthSum (
    ResultYM TEXT NOT NULL,
    AFID TEXT NOT NULL,
    Currency TEXT NOT NULL,
    Status TEXT NOT NULL,
    Total INTEGER NOT NULL,
    RowCount INTEGER NOT NULL,
    PRIMARY KEY (ResultYM, AFID, Currency, Status)
) WITHOUT ROWID;

-- An update takes the old row out of its sums and puts the new one in; an update that changes
-- nothing summed (as an import rewriting a reward with the same figure) leaves the sums alone.
CREATE TRIGGER TRewardMaster_SumAdded AFTER INSERT ON TRewardMaster BEGIN
    INSERT INTO TRewardPeriodSum VALUES (new.YMID, new.Reward, 1)
        ON CONFLICT (YMID) DO UPDATE SET Total = Total + excluded.Total, RowCount = RowCount + 1;
    INSERT INTO TRewardProgramSum VALUES (new.ProID, new.Reward, 1)
        ON CONFLICT (ProID) DO UPDATE SET Total = Total + excluded.Total, RowCount = RowCount + 1;
    UPDATE TActionMonthSum SET Reward = new.Reward
        WHERE ActYM = substr(new.YMID, 1, 4) || '/' || substr(new.YMID, 5, 2) AND ProID = new.ProID;
END;
CREATE TRIGGER TRewardMaster_SumRemoved AFTER DELETE ON TRewardMaster BEGIN
    UPDATE TRewardPeriodSum SET Total = Total - old.Reward, RowCount = RowCount - 1 WHERE YMID = old.YMID;
    DELETE FROM TRewardPeriodSum WHERE YMID = old.YMID AND RowCount = 0;
    UPDATE TRewardProgramSum SET Total = Total - old.Reward, RowCount = RowCount - 1 WHERE ProID = old.ProID;
    DELETE FROM TRewardProgramSum WHERE ProID = old.ProID AND RowCount = 0;
    UPDATE TActionMonthSum SET Reward = NULL
        WHERE ActYM = substr(old.YMID, 1, 4) || '/' || substr(old.YMID, 5, 2) AND ProID = old.ProID;
END;
CREATE TRIGGER TRewardMaster_SumChanged AFTER UPDATE OF YMID, ProID, Reward ON TRewardMaster
WHEN (old.YMID, old.ProID, old.Reward) IS NOT (new.YMID, new.ProID, new.Reward) BEGIN
    UPDATE TRewardPeriodSum SET Total = Total - old.Reward, RowCount = RowCount - 1 WHERE YMID = old.YMID;
    DELETE FROM TRewardPeriodSum WHERE YMID = old.YMID AND RowCount = 0;
    UPDATE TRewardProgramSum SET Total = Total - old.Reward, RowCount = RowCount - 1 WHERE ProID = old.ProID;
    DELETE FROM TRewardProgramSum WHERE ProID = old.ProID AND RowCount = 0;
    UPDATE TActionMonthSum SET Reward = NULL
        WHERE ActYM = substr(old.YMID, 1, 4) || '/' || substr(old.YMID, 5, 2) AND ProID = old.ProID;
    INSERT INTO TRewardPeriodSum VALUES (new.YMID, new.Reward, 1)
        ON CONFLICT (YMID) DO UPDATE SET Total = Total + excluded.Total, RowCount = RowCount + 1;
    INSERT INTO TRewardProgramSum VALUES (new.ProID, new.Reward, 1)
        ON CONFLICT (ProID) DO UPDATE SET Total = Total + excluded.Total, RowCount = RowCount + 1;
    UPDATE TActionMonthSum SET Reward = new.Reward
        WHERE ActYM = substr(new.YMID, 1, 4) || '/' || substr(new.YMID, 5, 2) AND ProID = new.ProID;
END;

CREATE TRIGGER TActionMaster_SumAdded AFTER INSERT ON TActionMaster BEGIN
    INSERT INTO TActionDaySum VALUES (new.ActDate, new.Uriage, new.YesUri, new.MikakuteiUri, new.YesUriCnt,
                                      new.YesReadCnt, new.YesClickCnt, new.YesInpCnt, 1)
        ON CONFLICT (ActDate) DO UPDATE SET Uriage = Uriage + excluded.Uriage, YesUri = YesUri + excluded.YesUri,
            MikakuteiUri = MikakuteiUri + excluded.MikakuteiUri, YesUriCnt = YesUriCnt + excluded.YesUriCnt,
            YesReadCnt = YesReadCnt + excluded.YesReadCnt, YesClickCnt = YesClickCnt + excluded.YesClickCnt,
            YesInpCnt = YesInpCnt + excluded.YesInpCnt, RowCount = RowCount + 1;
    INSERT INTO TActionMonthSum VALUES (substr(new.ActDate, 1, 7), new.ProID, new.YesUri, new.YesUriCnt,
                                        new.YesReadCnt, new.YesClickCnt, new.YesInpCnt, 1,
                                        (SELECT r.Reward FROM TRewardMaster r WHERE r.ProID = new.ProID
                                         AND r.YMID = substr(new.ActDate, 1, 4) || substr(new.ActDate, 6, 2)))
        ON CONFLICT (ActYM, ProID) DO UPDATE SET YesUri = YesUri + excluded.YesUri,
            YesUriCnt = YesUriCnt + excluded.YesUriCnt, YesReadCnt = YesReadCnt + excluded.YesReadCnt,
            YesClickCnt = YesClickCnt + excluded.YesClickCnt, YesInpCnt = YesInpCnt + excluded.YesInpCnt,
            RowCount = RowCount + 1;
END;
CREATE TRIGGER TActionMaster_SumRemoved AFTER DELETE ON TActionMaster BEGIN
    UPDATE TActionDaySum SET Uriage = Uriage - old.Uriage, YesUri = YesUri - old.YesUri,
        MikakuteiUri = MikakuteiUri - old.MikakuteiUri, YesUriCnt = YesUriCnt - old.YesUriCnt,
        YesReadCnt = YesReadCnt - old.YesReadCnt, YesClickCnt = YesClickCnt - old.YesClickCnt,
        YesInpCnt = YesInpCnt - old.YesInpCnt, RowCount = RowCount - 1 WHERE ActDate = old.ActDate;
    DELETE FROM TActionDaySum WHERE ActDate = old.ActDate AND RowCount = 0;
    UPDATE TActionMonthSum SET YesUri = YesUri - old.YesUri, YesUriCnt = YesUriCnt - old.YesUriCnt,
        YesReadCnt = YesReadCnt - old.YesReadCnt, YesClickCnt = YesClickCnt - old.YesClickCnt,
        YesInpCnt = YesInpCnt - old.YesInpCnt, RowCount = RowCount - 1
        WHERE ActYM = substr(old.ActDate, 1, 7) AND ProID = old.ProID;
    DELETE FROM TActionMonthSum WHERE ActYM = substr(old.ActDate, 1, 7) AND ProID = old.ProID AND RowCount = 0;
END;
CREATE TRIGGER TActionMaster_SumChanged
AFTER UPDATE OF ProID, ActDate, Uriage, YesUri, MikakuteiUri, YesUriCnt, YesReadCnt, YesClickCnt, YesInpCnt
ON TActionMaster
WHEN (old.ProID, old.ActDate, old.Uriage, old.YesUri, old.MikakuteiUri, old.YesUriCnt, old.YesReadCnt,
      old.YesClickCnt, old.YesInpCnt) IS NOT
     (new.ProID, new.ActDate, new.Uriage, new.YesUri, new.MikakuteiUri, new.YesUriCnt, new.YesReadCnt,
      new.YesClickCnt, new.YesInpCnt) BEGIN
    UPDATE TActionDaySum SET Uriage = Uriage - old.Uriage, YesUri = YesUri - old.YesUri,
        MikakuteiUri = MikakuteiUri - old.MikakuteiUri, YesUriCnt = YesUriCnt - old.YesUriCnt,
        YesReadCnt = YesReadCnt - old.YesReadCnt, YesClickCnt = YesClickCnt - old.YesClickCnt,
        YesInpCnt = YesInpCnt - old.YesInpCnt, RowCount = RowCount - 1 WHERE ActDate = old.ActDate;
    DELETE FROM TActionDaySum WHERE ActDate = old.ActDate AND RowCount = 0;
    UPDATE TActionMonthSum SET YesUri = YesUri - old.YesUri, YesUriCnt = YesUriCnt - old.YesUriCnt,
        YesReadCnt = YesReadCnt - old.YesReadCnt, YesClickCnt = YesClickCnt - old.YesClickCnt,
        YesInpCnt = YesInpCnt - old.YesInpCnt, RowCount = RowCount - 1
        WHERE ActYM = substr(old.ActDate, 1, 7) AND ProID = old.ProID;
    DELETE FROM TActionMonthSum WHERE ActYM = substr(old.ActDate, 1, 7) AND ProID = old.ProID AND RowCount = 0;
    INSERT INTO TActionDaySum VALUES (new.ActDate, new.Uriage, new.YesUri, new.MikakuteiUri, new.YesUriCnt,
                                      new.YesReadCnt, new.YesClickCnt, new.YesInpCnt, 1)
        ON CONFLICT (ActDate) DO UPDATE SET Uriage = Uriage + excluded.Uriage, YesUri = YesUri + excluded.YesUri,
            MikakuteiUri = MikakuteiUri + excluded.MikakuteiUri, YesUriCnt = YesUriCnt + excluded.YesUriCnt,
            YesReadCnt = YesReadCnt + excluded.YesReadCnt, YesClickCnt = YesClickCnt + excluded.YesClickCnt,
            YesInpCnt = YesInpCnt + excluded.YesInpCnt, RowCount = RowCount + 1;
    INSERT INTO TActionMonthSum VALUES (substr(new.ActDate, 1, 7), new.ProID, new.YesUri, new.YesUriCnt,
                                        new.YesReadCnt, new.YesClickCnt, new.YesInpCnt, 1,
                                        (SELECT r.Reward FROM TRewardMaster r WHERE r.ProID = new.ProID
                                         AND r.YMID = substr(new.ActDate, 1, 4) || substr(new.ActDate, 6, 2)))
        ON CONFLICT (ActYM, ProID) DO UPDATE SET YesUri = YesUri + excluded.YesUri,
            YesUriCnt = YesUriCnt + excluded.YesUriCnt, YesReadCnt = YesReadCnt + excluded.YesReadCnt,
            YesClickCnt = YesClickCnt + excluded.YesClickCnt, YesInpCnt = YesInpCnt + excluded.YesInpCnt,
            RowCount = RowCount + 1;
END;

-- Period totals, oldest period first.
CREATE VIEW QRYMTotal AS
SELECT y.YMID AS YMID,
       y.YMName AS YMName,
       COALESCE(s.Total, 0) AS Total
FROM TYMMaster y
LEFT JOIN TRewardPeriodSum s ON s.YMID = y.YMID
ORDER BY y.YMID;

-- Program totals over all periods, largest first.
CREATE VIEW QRADTotal AS
SELECT p.ProName AS ProName,
       COALESCE(s.Total, 0) AS Total,
       p.ProID AS ProID
FROM TProgramMaster p
LEFT JOIN TRewardProgramSum s ON s.ProID = p.ProID
ORDER BY Total DESC, p.ProID;

-- Day totals over all programs.
CREATE VIEW QADateMaster AS
SELECT d.ActDate AS ActDate,
       d.Uriage AS Uriage,
       d.YesUri AS YesUri,
       d.MikakuteiUri AS MikakuteiUri,
       d.YesUriCnt AS YesUriCnt,
       d.YesReadCnt AS YesReadCnt,
       d.YesClickCnt AS YesClickCnt,
       d.YesInpCnt AS YesInpCnt
FROM TActionDaySum d
ORDER BY d.ActDate;

-- Month and program: the month's daily figures summed and the month's confirmed reward,
-- largest reward first. A filter on ActYM is a range of TActionMonthSum's key.
CREATE VIEW QAADTotal AS
SELECT m.ActYM AS ActYM,
       p.ProName AS ProName,
       COALESCE(m.Reward, 0) AS Reward,
       m.YesUri AS YesUri,
       m.YesUriCnt AS YesUriCnt,
       m.YesReadCnt AS YesReadCnt,
       m.YesClickCnt AS YesClickCnt,
       m.YesInpCnt AS YesInpCnt,
       m.ProID AS ProID
FROM TActionMonthSum m
JOIN TProgramMaster p ON p.ProID = m.ProID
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
