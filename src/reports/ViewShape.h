#pragma once

// What a view's entry in the table of views tells the outputs that draw its grid, so that no
// reader guesses it from the grid's texts: the chart it makes and the rules of its printed columns.

// The chart of a view: which columns name and measure its bars.
struct ChartShape {
    enum class Form {
        None,            // a view without a chart
        Columns,         // one upright bar per period or day, in the grid's order
        Bars,            // horizontal bars, the largest first, the rest as one bar
        ColumnsWithLine, // bars of the value column, the line column as a line on an axis of its own
    };

    Form Kind = Form::None;
    int NameColumn = 0;
    int ValueColumn = 1;
    int LineColumn = -1;
    // The line measures something else than the bars (a running total beside a day's figures), so
    // it has a scale of its own; otherwise both share one.
    bool LineOnOwnAxis = true;
    // Bars: the column of the key that tells apart two bars of the same name; -1 for none.
    int KeyColumn = -1;
    // The grid lists the newest first; the chart puts the oldest on the left.
    bool NewestFirst = false;
};

// How the printed page lays out a view's columns. Every other column is as wide as its widest text
// needs, at least the page's figure width.
struct PrintColumns {
    enum class FirstColumn {
        Fixed,     // the page's name width
        Stretched, // what the other columns leave of the page, at least the name width
        FromTexts, // as wide as its widest text needs, at least the name width
    };

    FirstColumn First = FirstColumn::Fixed;
    // The last column holds a key that is never drawn.
    bool HiddenLastColumn = false;
};
