#include "reports/ReportGridTsv.h"

namespace ReportGridTsv {

namespace {

QString Escaped(const QString& cell) {
    QString text;
    text.reserve(cell.size());
    for (const QChar c : cell) {
        switch (c.unicode()) {
        case u'\\':
            text += QStringLiteral("\\\\");
            break;
        case u'\t':
            text += QStringLiteral("\\t");
            break;
        case u'\r':
            text += QStringLiteral("\\r");
            break;
        case u'\n':
            text += QStringLiteral("\\n");
            break;
        default:
            // Any other control character (ESC, BEL, the C1 range) would reach the terminal and
            // could move its cursor or rename its window.
            if (c.category() == QChar::Other_Control)
                text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                text += c;
        }
    }
    return text;
}

} // namespace

QString Write(const ReportGrid& grid) {
    QString text;
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            if (column > 0)
                text += u'\t';
            text += Escaped(grid.Text(row, column));
        }
        text += u'\n';
    }
    return text;
}

} // namespace ReportGridTsv
