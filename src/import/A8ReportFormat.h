#pragma once

#include <QString>
#include <QStringList>

// The layout of the A8 quick report: 21 quoted column names on line 1, one program a line.
namespace A8ReportFormat {

// Column numbers as the report counts them, from 1.
enum Column {
    AdId = 1,
    AdName,
    Category,
    ProgramId,
    ProgramName,
    Url,
    StartDate,
    EndDate,
    Description,
    ContractDate,
    RewardThisMonth,
    RewardLastMonth,
    RewardEarlier,
    SalesYesterday,
    Unconfirmed,
    SalesCount,
    LeadCount,
    ClickCount,
    ImpressionCount,
    ClickRate,
    State,
};

constexpr int ColumnCount = 21;
// Columns 11 to 21 hold figures and states; an empty one among them reads as "0".
constexpr int FirstFigureColumn = RewardThisMonth;
// Columns 11 to 19 are whole numbers.
constexpr int LastWholeNumberColumn = ImpressionCount;

// One column's value of a record whose index 0 holds column 1.
QString Cell(const QStringList& values, Column column);

const QStringList& ColumnNames();
QString ColumnName(int column);
// The names, each between double quotes, joined by commas.
QString HeaderText();
// The file's text with its lines joined without separators begins with the header text;
// whatever follows the 21st name is not looked at.
bool BeginsWithHeader(const QString& fileText);

} // namespace A8ReportFormat
