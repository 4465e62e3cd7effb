#include "charts/AxisLabels.h"

#include <cmath>

namespace AxisLabels {

namespace {

double Length(QChar character) {
    const char16_t code = character.unicode();
    const bool halfWidth = code < 0x100 || (code >= 0xFF61 && code <= 0xFF9F);
    return halfWidth ? 0.5 : 1.0;
}

// Room between two names, as a share of a name's width.
constexpr double Spacing = 0.25;

} // namespace

QString ShortName(const QString& name) {
    double length = 0;
    for (const QChar character : name)
        length += Length(character);
    if (length <= LongestName)
        return name;
    QString shown;
    length = 0;
    for (const QChar character : name) {
        if (length + Length(character) > LongestName - 1)
            break;
        length += Length(character);
        shown += character;
    }
    return shown + QChar(0x2026);
}

QString YearName(const QString& name) {
    return name.left(5);
}

Naming Named(const QStringList& names, double labelWidth, double yearWidth, double plotWidth) {
    const int count = static_cast<int>(names.size());
    Naming naming;
    if (count == 0)
        return naming;
    const double perBar = plotWidth / count;
    const auto every = [perBar](double width) {
        return static_cast<int>(std::ceil(width * (1 + Spacing) / std::max(perBar, 1e-9)));
    };
    if (every(labelWidth) <= 1) {
        for (int index = 0; index < count; ++index)
            naming.Bars << index;
        return naming;
    }
    QList<int> years{0};
    for (int index = 1; index < count; ++index) {
        if (names.at(index).left(4) != names.at(index - 1).left(4))
            years << index;
    }
    // Steps of 1, 2, 3, 4 or 6 months fit a year evenly; beyond that the years alone, by their
    // year. Bars within one year (a month's days) are named every few.
    int step = every(labelWidth);
    for (const int even : {1, 2, 3, 4, 6}) {
        if (even >= step) {
            step = even;
            break;
        }
    }
    naming.YearsOnly = years.size() > 1 && step > 6;
    const int apart = naming.YearsOnly ? every(yearWidth) : every(labelWidth);
    // A year too close to the one before is passed.
    QList<int> anchors{0};
    for (const int year : years) {
        if (year - anchors.last() >= apart)
            anchors << year;
    }
    for (int anchor = 0; anchor < anchors.size(); ++anchor) {
        const int next = anchor + 1 < anchors.size() ? anchors.at(anchor + 1) : count;
        for (int index = anchors.at(anchor); index < next; index += step) {
            if (index == anchors.at(anchor) || next - index >= apart)
                naming.Bars << index;
            if (naming.YearsOnly)
                break;
        }
    }
    return naming;
}

} // namespace AxisLabels
