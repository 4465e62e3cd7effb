/*
 * Turns repeated measurements into rows and prints them as a table. Interleaved runs the two
 * functions alternately and keeps the median of each, while Medians takes figures collected
 * elsewhere. Both leave the row without a goal; the caller sets Kind and Limit afterwards, and
 * Met, GoalText and PrintTable read them. A failure travels as text in Problem, which overrides
 * any goal.
 */
#include "Interleaved.h"

#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// Takes a copy, as sorting would disturb the caller's order. An even count gives the mean of the
// middle two: 1, 2, 3, 10 gives 2.5. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Switches to seconds from 1000 ms on: 1234 becomes 1.23 s, 500 stays 500.0 ms.
QString Figure(double ms) {
    return ms >= 1000 ? QStringLiteral("%1 s").arg(ms / 1000, 0, 'f', 2)
                      : QStringLiteral("%1 ms").arg(ms, 0, 'f', 1);
}

QString Figure(double value, RatioRow::Goal kind) {
    // A memory figure of 0 means that none was taken and shows as a dash; a time of 0 is still
    // printed as 0.0 ms.
    if (kind == RatioRow::Goal::MiB)
        return value > 0 ? QStringLiteral("%1 MiB").arg(value, 0, 'f', 1) : QStringLiteral("-");
    return Figure(value);
}

} // namespace

bool RatioRow::Met() const {
    // A row that could not be measured fails even without a goal, since its figures are still 0
    // and would pass any limit.
    if (!Problem.isEmpty())
        return false;
    switch (Kind) {
    case Goal::None:
        return true;
    case Goal::Ratio:
        // Multiplies instead of dividing, so a baseline of 0 needs no special case. With a
        // baseline of 200 and a limit of 1.5, the program may take up to and including 300.
        return Program <= Baseline * Limit;
    case Goal::Milliseconds:
    case Goal::MiB:
        return Program <= Limit;
    }
    return false;
}

QString RatioRow::GoalText() const {
    switch (Kind) {
    case Goal::None:
        return QStringLiteral("-");
    case Goal::Ratio:
        return QStringLiteral("<= %1 x").arg(Limit, 0, 'f', 1);
    case Goal::Milliseconds:
        return QStringLiteral("<= %1").arg(Figure(Limit));
    case Goal::MiB:
        return QStringLiteral("<= %1 MiB").arg(Limit, 0, 'f', 0);
    }
    return QString();
}

// Calls each function runs + 1 times, with the numbers 0 to runs, so callers need an input ready
// for each of them; runs must be at least 1. A std::exception from either side ends the row and
// becomes its Problem.
RatioRow Interleaved(const QString& measure, int runs, const std::function<double(int run)>& program,
                     const std::function<double(int run)>& baseline) {
    RatioRow row;
    row.Measure = measure;
    // Progress goes to stderr, so stdout keeps the table alone.
    std::fprintf(stderr, "measuring: %s\n", qPrintable(measure));
    try {
        // Run 0 warms caches on both sides; its times are dropped.
        program(0);
        baseline(0);
        std::vector<double> programTimes;
        std::vector<double> baselineTimes;
        for (int run = 1; run <= runs; ++run) {
            programTimes.push_back(program(run));
            baselineTimes.push_back(baseline(run));
        }
        row.Program = Median(programTimes);
        row.Baseline = Median(baselineTimes);
    } catch (const std::exception& failure) {
        row.Problem = QString::fromLocal8Bit(failure.what());
    }
    return row;
}

// An empty list leaves its figure at 0, which PrintTable shows as a missing ratio. This is how
// rows without a baseline are made.
RatioRow Medians(const QString& measure, const std::vector<double>& program,
                 const std::vector<double>& baseline) {
    RatioRow row;
    row.Measure = measure;
    if (!program.empty())
        row.Program = Median(program);
    if (!baseline.empty())
        row.Baseline = Median(baseline);
    return row;
}

void PrintTable(const std::vector<RatioRow>& rows) {
    QTextStream out(stdout);
    const auto line = [&out](const QString& measure, const QString& program, const QString& baseline,
                             const QString& ratio, const QString& goal, const QString& verdict) {
        out << measure.leftJustified(52) << program.rightJustified(11) << baseline.rightJustified(11)
            << ratio.rightJustified(8) << "  " << goal.leftJustified(11) << verdict << "\n";
    };
    line(QStringLiteral("measure"), QStringLiteral("program"), QStringLiteral("baseline"),
         QStringLiteral("ratio"), QStringLiteral("goal"), QString());
    for (const RatioRow& row : rows) {
        if (!row.Problem.isEmpty()) {
            line(row.Measure, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), row.GoalText(),
                 QStringLiteral("FAILED: ") + row.Problem);
            // A failed row shows dashes and its reason, as its figures mean nothing.
            continue;
        }
        // The ratio is rounded for display, while Met uses the exact figures: 130.4 against 100
        // prints as 1.30 and still misses a limit of 1.3.
        const QString ratio = row.Baseline > 0
                                  ? QStringLiteral("%1").arg(row.Program / row.Baseline, 0, 'f', 2)
                                  : QStringLiteral("-");
        line(
            row.Measure, Figure(row.Program, row.Kind), Figure(row.Baseline, row.Kind), ratio, row.GoalText(),
            row.Kind == RatioRow::Goal::None ? QString()
                                             : (row.Met() ? QStringLiteral("ok") : QStringLiteral("MISSED")));
    }
}
