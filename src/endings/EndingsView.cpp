/*
 * Lays a list of endings out as a report grid, one row each under a header row. Build() reads the
 * store and picks the endings, Grid() only formats what it is given, so a caller that already
 * holds a list need not read again.
 */
#include "endings/EndingsView.h"

#include "reports/ReportFormats.h"

namespace EndingsView {

ReportGrid Grid(const QList<Ending>& endings, int earnedDays) {
    ReportGrid grid;
    grid.Reset(1, 4, 0);
    grid.SetText(0, 0, QStringLiteral("広告名"));
    grid.SetText(0, 1, QStringLiteral("お知らせ"));
    grid.SetText(0, EarnedColumn, QStringLiteral("売上(%1日)").arg(earnedDays));
    grid.SetColumnWidth(0, 4000);
    grid.SetColumnWidth(1, 5000);
    grid.SetColumnWidth(2, 1150);
    grid.SetColumnWidth(3, 0);
    grid.SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    grid.SetColumnAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    grid.SetColumnKind(2, ReportGrid::ColumnKind::Money);
    grid.SetColumnKind(3, ReportGrid::ColumnKind::Hidden);
    for (const Ending& ending : endings) {
        const int row = grid.AppendRow();
        if (row % 2 == 0) {
            // The hidden ProID column 3 is left unshaded.
            for (int column = 0; column < 3; ++column)
                grid.SetBackground(row, column, ReportFormats::EvenRowShade);
        }
        grid.SetText(row, 0, ending.Name);
        grid.SetText(row, 1, ending.Reasons.join(QStringLiteral("／")));
        // Zero earnings show as an empty cell, while the number 0 is still set beside the text.
        grid.SetText(row, 2, ending.Earned == 0 ? QString() : ReportFormats::Money(ending.Earned));
        grid.SetWhole(row, 2, ending.Earned);
        grid.SetText(row, 3, ending.ProID);
        grid.NoticeKind = ReportGrid::Notice::IncludesUnconfirmed;
    }
    return grid;
}

ReportGrid Build(StoreDb& store, const EndingRules& rules, bool withMarked) {
    const QList<Ending> all = EndingList(store, rules).All();
    // The heading's day count must come from the same rules that All() summed Earned by.
    return Grid(withMarked ? all : EndingList::Unmarked(all), rules.EarnedDays);
}

} // namespace EndingsView
