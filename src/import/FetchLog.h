#pragma once

#include <QList>
#include <QString>
#include <optional>

class StoreDb;

// The store's record of each daily fetch that got past the lock: when, how it ended and what it
// said. Only the newest KeptEntries are kept. Reads and writes throw StoreError.
class FetchLog {
public:
    enum class Outcome { Imported, NothingNew, Refused, Failed };

    struct Entry {
        qint64 Id = 0;
        QString FetchedAt; // yyyy/mm/dd hh:mm:ss, local time
        Outcome What = Outcome::Failed;
        QString Message;
        QString ReportDate; // yyyy/mm/dd when the page gave one
    };

    static constexpr int KeptEntries = 100;

    explicit FetchLog(StoreDb& store);

    // Adds the entry in a transaction of its own and drops all but the newest KeptEntries.
    void Add(const Entry& entry);
    // Newest first.
    QList<Entry> All();
    std::optional<Entry> Latest();

    // What the main window says while the newest fetch failed: one line, and the full text (the
    // reason, when, and that the import window can do it by hand). Nullopt after a good one.
    struct FailureNotice {
        QString Line;
        QString Details;
    };
    static std::optional<FailureNotice> NoticeOf(const std::optional<Entry>& latest);
    static QString ByHandHint();

    static QString OutcomeName(Outcome outcome);
    // Whether the run left the report for the user to import by hand.
    static bool IsFailure(Outcome outcome) {
        return outcome == Outcome::Refused || outcome == Outcome::Failed;
    }

private:
    QList<Entry> Select(const QString& tail);

    StoreDb& Store;
};
