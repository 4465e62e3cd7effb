/*
 * Feeds cells with control characters to the TSV writer and compares the whole line it returns.
 * Named escapes serve tab, CR and LF, two hex digits the rest, and a backslash is doubled so that
 * escapes stay unambiguous.
 */
#include "reports/ReportGridTsv.h"

#include <gtest/gtest.h>

// A cell from a report file may hold anything; on a terminal no control character may act.
TEST(ReportGridTsv, EveryControlCharacterOfACellIsEscaped) {
    const struct {
        QString Cell;
        QString Written;
    } cases[] = {
        {QStringLiteral("旅行カード ABC"), QStringLiteral("旅行カード ABC")},
        {QStringLiteral("a\tb\rc\nd\\e"), QStringLiteral("a\\tb\\rc\\nd\\\\e")},
        {QStringLiteral("\x1b]0;title\x07"), QStringLiteral("\\x1b]0;title\\x07")},
        {QStringLiteral("\x1b[2J"), QStringLiteral("\\x1b[2J")},
        {QString(QChar(0x9d)) + QStringLiteral("8;;x") + QChar(0x9c), QStringLiteral("\\x9d8;;x\\x9c")},
        {QString(QChar(0)) + QChar(0x7f), QStringLiteral("\\x00\\x7f")},
    };
    for (const auto& c : cases) {
        ReportGrid grid;
        grid.Reset(1, 2, 0);
        grid.SetText(0, 0, c.Cell);
        // The second cell puts a real tab after the tested one, showing that separators stay
        // unescaped.
        grid.SetText(0, 1, QStringLiteral("x"));
        EXPECT_EQ(ReportGridTsv::Write(grid), c.Written + QStringLiteral("\tx\n")) << c.Written.toStdString();
    }
}
