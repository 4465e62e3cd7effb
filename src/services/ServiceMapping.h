#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct ServiceReportFile;

// Which column of another service's report holds what, as the user mapped it once. Columns are
// named by their header text; an empty name is a column the file does not have.
struct ServiceMapping {
    enum class Status { Confirmed, Pending, Rejected };

    QString DateColumn;
    QString DateFormat = QStringLiteral("yyyy/MM/dd");
    QString ConfirmDateColumn; // optional: the month of a result is then its confirmation's
    QString NameColumn;
    QString RewardColumn;
    QString SalesColumn;  // optional
    QString StatusColumn; // optional: without it every result is confirmed
    QStringList ConfirmedWords{QStringLiteral("確定"), QStringLiteral("承認")};
    QStringList PendingWords{QStringLiteral("未確定"), QStringLiteral("発生"), QStringLiteral("保留")};
    QStringList RejectedWords{QStringLiteral("否認"), QStringLiteral("キャンセル")};
    QString ResultIdColumn; // optional
    QString Currency = QStringLiteral("JPY");

    // Why the mapping cannot read this file: a required column not named, a named column
    // missing, an unknown date format or currency. nullopt when it can.
    std::optional<QString> CheckAgainst(const ServiceReportFile& file) const;
    // The status that a cell's word means, or nullopt for a word of none of the three lists.
    std::optional<Status> StatusOf(const QString& word) const;

    QByteArray ToJson() const;
    static std::optional<ServiceMapping> FromJson(const QByteArray& json);

    bool operator==(const ServiceMapping&) const = default;
};
