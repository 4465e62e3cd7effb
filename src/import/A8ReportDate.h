#pragma once

#include <QString>
#include <optional>

// The report's last-update date on the A8 page shown after the login.
namespace A8ReportDate {

// "レポート最終更新日：", ten characters.
QString Label();

struct Found {
    bool HasLabel = false;
    QString Excerpt;             // the label and the 18 characters after it, fewer at the text's end
    QString DateText;            // the 11 characters after the label
    std::optional<QString> Date; // yyyy/mm/dd when DateText reads as a real date
};

Found Read(const QString& pageText);
// A year of four digits, month and day of one or two, separated by "/" or "-" or written
// with 年, 月 and 日; spaces around it and a time after it are allowed.
std::optional<QString> ParseDate(const QString& text);

} // namespace A8ReportDate
