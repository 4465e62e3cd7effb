#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The one check of a report date given by hand, in the import window and in the tool's --date.
namespace ReportDateCheck {

struct Checked {
    std::optional<QString> Date; // yyyy/mm/dd when the text is a date the report can have
    QString Message;             // why not, in a sentence for the user
};

// A real calendar date written yyyy/mm/dd (one-digit months and days and full-width digits
// taken), not before 2000/01/01 and not after today.
Checked Check(const QString& text, const QDate& today);

} // namespace ReportDateCheck
