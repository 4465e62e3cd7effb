#pragma once

class QComboBox;

// The period list as its user reads it. Each month entry keeps its YMID at the end of its text
// for the views to read; the list shows the entry's name alone when open, dropping down at its
// own width, and the closed box takes the largest font size, down from its own, at which the
// longest period name fits: the substitute font is wider than the designed one.
namespace PeriodListDisplay {

void Apply(QComboBox* list);

} // namespace PeriodListDisplay
