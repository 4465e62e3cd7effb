/*
 * Keeps a capped history of fetch results in TFetchLog and turns the newest failure into text for
 * the user. Add writes a row and trims the table, while All and Latest both read through Select
 * and differ only in the SQL tail they pass. Outcomes are stored as words from OutcomeNames, which
 * serves writing and reading alike, so rewording one there changes how rows already stored are
 * read.
 */
#include "import/FetchLog.h"

#include "store/StoreDb.h"

#include <QSqlQuery>

namespace {

const std::pair<FetchLog::Outcome, const char*> OutcomeNames[] = {
    {FetchLog::Outcome::Imported, "imported"},
    {FetchLog::Outcome::NothingNew, "nothing-new"},
    {FetchLog::Outcome::Refused, "refused"},
    {FetchLog::Outcome::Failed, "failed"},
};

FetchLog::Outcome OutcomeOf(const QString& name) {
    for (const auto& [outcome, text] : OutcomeNames) {
        if (name == QLatin1String(text))
            return outcome;
    }
    // An unknown word reads as Failed, so NoticeOf reports such a row instead of passing over it.
    return FetchLog::Outcome::Failed;
}

} // namespace

FetchLog::FetchLog(StoreDb& store) : Store(store) {}

QString FetchLog::OutcomeName(Outcome outcome) {
    for (const auto& [value, text] : OutcomeNames) {
        if (value == outcome)
            return QString::fromLatin1(text);
    }
    return QString();
}

QString FetchLog::ByHandHint() {
    return QStringLiteral("【最新データのダウンロード】の画面から、手で読み込むこともできます。");
}

std::optional<FetchLog::FailureNotice> FetchLog::NoticeOf(const std::optional<Entry>& latest) {
    if (!latest || !IsFailure(latest->What))
        return std::nullopt;
    QString reason = latest->Message;
    // Only the one-line text is flattened; Details takes the message with its line breaks.
    reason.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    const QString when = latest->FetchedAt.left(16);
    return FailureNotice{QStringLiteral("速報の自動取込みができませんでした（%1）: %2").arg(when, reason),
                         QStringLiteral("%1 の速報の自動取込みができませんでした。\n%2\n%3")
                             .arg(when, latest->Message, ByHandHint())};
}

void FetchLog::Add(const Entry& entry) {
    StoreTransaction transaction(Store);
    // An empty report date is stored as NULL and reads back as an empty text.
    Store.Run(
        QStringLiteral("INSERT INTO TFetchLog (FetchedAt, Outcome, Message, ReportDate) VALUES (?, ?, ?, ?)"),
        {entry.FetchedAt, OutcomeName(entry.What), entry.Message,
         entry.ReportDate.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(entry.ReportDate)});
    // Age goes by FetchID, not by FetchedAt, so a changed clock cannot alter which rows are
    // dropped.
    Store.Run(QStringLiteral("DELETE FROM TFetchLog WHERE FetchID NOT IN "
                             "(SELECT FetchID FROM TFetchLog ORDER BY FetchID DESC LIMIT ?)"),
              {KeptEntries});
    transaction.Commit();
}

// The tail is joined to the SQL as it stands, so pass only fixed text, not values.
QList<FetchLog::Entry> FetchLog::Select(const QString& tail) {
    QSqlQuery query = Store.Run(
        QStringLiteral(
            "SELECT FetchID, FetchedAt, Outcome, Message, ReportDate FROM TFetchLog ORDER BY FetchID "
            "DESC ") +
        tail);
    QList<Entry> entries;
    while (query.next()) {
        Entry entry;
        entry.Id = query.value(0).toLongLong();
        entry.FetchedAt = query.value(1).toString();
        entry.What = OutcomeOf(query.value(2).toString());
        entry.Message = query.value(3).toString();
        entry.ReportDate = query.value(4).toString();
        entries.append(entry);
    }
    return entries;
}

QList<FetchLog::Entry> FetchLog::All() {
    return Select(QString());
}

std::optional<FetchLog::Entry> FetchLog::Latest() {
    const QList<Entry> entries = Select(QStringLiteral("LIMIT 1"));
    if (entries.isEmpty())
        return std::nullopt;
    return entries.first();
}
