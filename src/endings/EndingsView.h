#pragma once

#include "endings/EndingList.h"
#include "reports/ReportGrid.h"

class StoreDb;

// The endings as a report grid: the display name, what the reports tell, what the program earned
// within the earning days, and ProID in the hidden last column, as the other views by program.
namespace EndingsView {

inline QString Title() {
    return QStringLiteral("終了・変更のお知らせ");
}
// Which endings the grid shows: the unmarked ones, or all of them.
inline QString ChoiceName(bool withMarked) {
    return withMarked ? QStringLiteral("確認済みを含むすべて") : QStringLiteral("未確認のもの");
}
constexpr int EarnedColumn = 2;

ReportGrid Grid(const QList<Ending>& endings, int earnedDays);
// The unmarked endings, or all of them; throws StoreError.
ReportGrid Build(StoreDb& store, const EndingRules& rules, bool withMarked);

} // namespace EndingsView
