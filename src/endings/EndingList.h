#pragma once

#include "program/Settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class StoreDb;

// One program whose ending or change the newest reports tell.
struct Ending {
    QString ProID;
    QString Name; // the display name
    QStringList Reasons;
    std::int64_t Earned = 0; // its days' 昨日売上 within the rules' EarnedDays
    // What the program's row says, as a 確認済み mark keeps it: the mark holds while this stays.
    QString Seen;
    bool Marked = false;
};

// The endings and changes of the programs, reckoned from what the newest reports say about each
// (TProgramReportMaster) and from the daily figures, every date counted from the newest report
// date, never from the clock:
// - a 終了日 that has passed or comes within the rules' Days; a 終了日 that is no date is shown as
//   its text;
// - a 状態 that changed from 契約中 to anything else;
// - a program missing from the newest MissingReports reports that earned within EarnedDays.
// Only what a report said since the store began keeping it counts: a program no report has listed
// since has no 終了日 or 状態 ending.
class EndingList {
public:
    EndingList(StoreDb& store, EndingRules rules);

    // Every ending, marked or not, the largest earner first. Throws StoreError.
    QList<Ending> All();
    // Those without a 確認済み mark, in the same order.
    static QList<Ending> Unmarked(const QList<Ending>& endings);
    // The newest counted report date of the last All(); empty while no report is counted.
    QString NewestReportDate() const { return Newest; }

    static QString ContractedState() { return QStringLiteral("契約中"); }

private:
    StoreDb& Store;
    EndingRules Rules;
    QString Newest;
};
