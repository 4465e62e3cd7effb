#pragma once

#include <QString>
#include <QVector>

// A value axis in whole yen with round steps, labelled as the program writes money ("#,##0"):
// Qt Charts' own value axes take only printf-style formats, which have no thousands separator.
namespace YenAxis {

struct Scale {
    double Low = 0;
    double High = 0;
    double Step = 1;
    QVector<double> Ticks; // Low to High by Step
};

// A range from zero (or below it, for a negative figure) past the highest figure, in steps of
// 1, 2 or 5 times a power of ten, about five of them.
Scale For(double lowest, double highest);
QString Label(double yen);

} // namespace YenAxis
