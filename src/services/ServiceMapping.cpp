/*
 * Checks a column mapping against a report file, translates the file's status words and carries
 * the mapping to and from JSON. CheckAgainst has to pass before records are read with a mapping,
 * because FromJson tests only the layout number: a missing key comes back as an empty string or
 * list, and it is CheckAgainst that then refuses an empty required column, date format or
 * currency.
 */
#include "services/ServiceMapping.h"

#include "services/ServiceDate.h"
#include "services/ServiceReportFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The layout of the stored text, so that a later program can read an older mapping.
constexpr int Layout = 1;

QJsonArray ToArray(const QStringList& words) {
    return QJsonArray::fromStringList(words);
}

// A value that is no array gives an empty list, and an element that is no string gives an empty
// word.
QStringList FromArray(const QJsonValue& value) {
    QStringList words;
    for (const QJsonValue& word : value.toArray())
        words << word.toString();
    return words;
}

} // namespace

// Walks the roles in the order below and returns the first problem, so the user gets one message
// at a time. Header names are compared exactly, including case.
std::optional<QString> ServiceMapping::CheckAgainst(const ServiceReportFile& file) const {
    const struct {
        const QString& Column;
        const char* Role;
        bool Required;
    } roles[] = {
        {DateColumn, "成果日", true},         {NameColumn, "名前", true},   {RewardColumn, "報酬", true},
        {ConfirmDateColumn, "確定日", false}, {SalesColumn, "売上", false}, {StatusColumn, "状態", false},
        {ResultIdColumn, "成果ID", false},
    };
    for (const auto& role : roles) {
        if (role.Column.isEmpty()) {
            if (role.Required)
                return QStringLiteral("%1の列が選ばれていません。").arg(QString::fromUtf8(role.Role));
            continue;
        }
        if (file.Column(role.Column) < 0)
            return QStringLiteral("%1の列「%2」がファイルにありません。")
                .arg(QString::fromUtf8(role.Role), role.Column);
    }
    if (!ServiceDate::Formats().contains(DateFormat))
        return QStringLiteral("日付の形式「%1」は使えません。").arg(DateFormat);
    // Tests the form only: "XYZ" passes without being looked up anywhere, "jpy" does not.
    static const QRegularExpression currency(QStringLiteral("^[A-Z]{3}$"));
    if (!currency.match(Currency).hasMatch())
        return QStringLiteral("通貨「%1」は ISO 4217 の英大文字3文字（JPY、USD など）で指定して下さい。")
            .arg(Currency);
    return std::nullopt;
}

// Compares whole words after trimming the cell, so "未確定" is not taken for "確定" although it
// contains it. The order of the tests matters for a word in more than one list: found among the
// confirmed words, it counts as confirmed.
std::optional<ServiceMapping::Status> ServiceMapping::StatusOf(const QString& word) const {
    const QString trimmed = word.trimmed();
    if (ConfirmedWords.contains(trimmed))
        return Status::Confirmed;
    if (PendingWords.contains(trimmed))
        return Status::Pending;
    if (RejectedWords.contains(trimmed))
        return Status::Rejected;
    return std::nullopt;
}

// The keys must match those in FromJson; one renamed only here would read back as empty.
QByteArray ServiceMapping::ToJson() const {
    const QJsonObject object{
        {QStringLiteral("layout"), Layout},
        {QStringLiteral("date"), DateColumn},
        {QStringLiteral("dateFormat"), DateFormat},
        {QStringLiteral("confirmDate"), ConfirmDateColumn},
        {QStringLiteral("name"), NameColumn},
        {QStringLiteral("reward"), RewardColumn},
        {QStringLiteral("sales"), SalesColumn},
        {QStringLiteral("status"), StatusColumn},
        {QStringLiteral("confirmed"), ToArray(ConfirmedWords)},
        {QStringLiteral("pending"), ToArray(PendingWords)},
        {QStringLiteral("rejected"), ToArray(RejectedWords)},
        {QStringLiteral("id"), ResultIdColumn},
        {QStringLiteral("currency"), Currency},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ServiceMapping> ServiceMapping::FromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // toInt gives 0 for a missing or non-numeric layout, so such text is refused like one of
    // another layout.
    if (object.value(QStringLiteral("layout")).toInt() != Layout)
        return std::nullopt;
    ServiceMapping mapping;
    mapping.DateColumn = object.value(QStringLiteral("date")).toString();
    mapping.DateFormat = object.value(QStringLiteral("dateFormat")).toString();
    mapping.ConfirmDateColumn = object.value(QStringLiteral("confirmDate")).toString();
    mapping.NameColumn = object.value(QStringLiteral("name")).toString();
    mapping.RewardColumn = object.value(QStringLiteral("reward")).toString();
    mapping.SalesColumn = object.value(QStringLiteral("sales")).toString();
    mapping.StatusColumn = object.value(QStringLiteral("status")).toString();
    mapping.ConfirmedWords = FromArray(object.value(QStringLiteral("confirmed")));
    mapping.PendingWords = FromArray(object.value(QStringLiteral("pending")));
    mapping.RejectedWords = FromArray(object.value(QStringLiteral("rejected")));
    mapping.ResultIdColumn = object.value(QStringLiteral("id")).toString();
    mapping.Currency = object.value(QStringLiteral("currency")).toString();
    return mapping;
}
