#include "printing/ColumnLayout.h"

#include "reports/ReportGrid.h"

ColumnLayout ColumnLayout::For(const ReportGrid& grid, const PrintColumns& rules, int printWidth) {
    ColumnLayout layout;
    const int columns = grid.ColumnCount();
    layout.ProgramLayout = rules.HiddenLastColumn;
    layout.LastDrawnColumn = layout.ProgramLayout ? columns - 2 : columns - 1;
    if (columns <= 0)
        return layout;

    int nameRight = NameWidth;
    if (rules.First == PrintColumns::FirstColumn::Stretched) {
        // The name column takes what the figure columns leave, but never shrinks below its width.
        const int stretched = printWidth - Indent - FigureWidth * (columns - 2);
        if (stretched > nameRight)
            nameRight = stretched;
    }
    layout.colRight.reserve(columns);
    layout.colRight.append(nameRight);
    for (int column = 1; column < columns; ++column)
        layout.colRight.append(layout.colRight.last() + FigureWidth);
    return layout;
}
