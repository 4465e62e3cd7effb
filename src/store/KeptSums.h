#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class StoreDb;

// Brings the kept sums up to date once for a whole import or its undo, which change only one
// date's daily rows and the rewards of a few periods: the triggers that would do it row by row
// (and cost a 1,000-record import about a third more) are off on the connection meanwhile. Made
// inside the caller's transaction before the first change; Finish() before the commit. A rollback
// undoes the sums with the rest; the triggers are on again once this ends either way.
class KeptSums {
public:
    // Takes the date's daily rows and the periods' rewards (YMIDs; the date's own month is added)
    // out of the sums they share with other rows. The earlier-months period counts only while it is
    // the store's earliest, as only then does an import write its rewards.
    KeptSums(StoreDb& store, QString date, QStringList periods, const QString& earlierPeriod);
    // Puts the date's rows and the periods' rewards as they are now back in, and ends the pause.
    void Finish();
    ~KeptSums();
    KeptSums(const KeptSums&) = delete;
    KeptSums& operator=(const KeptSums&) = delete;

private:
    static QString MonthOf(const QString& ymid); // yyyyMM as yyyy/MM
    void SwitchTriggers(bool on);
    QString InPeriods() const;
    QVariantList PeriodParams() const;

    StoreDb& Store;
    QString Date;
    QString Month; // the date's yyyy/MM
    QStringList Periods;
    bool TriggersOff = false;
};
