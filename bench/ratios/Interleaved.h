#pragma once

#include <QString>
#include <functional>
#include <vector>

// One row of the table: the program's figure beside its raw baseline, both medians of runs taken
// in turn (program, baseline, program, …) so that the machine's drift touches both alike.
struct RatioRow {
    // MiB: the figures are peak memory in MiB, not times.
    enum class Goal { None, Ratio, Milliseconds, MiB };

    QString Measure;
    double Program = 0;  // ms, or MiB for a memory row
    double Baseline = 0; // ms, or MiB; 0 when there is none
    Goal Kind = Goal::None;
    double Limit = 0;
    QString Problem; // set when the row could not be measured

    bool Met() const;
    QString GoalText() const;
};

// Each function runs once and returns its own elapsed milliseconds (its setup left out). One
// untimed run of each comes first.
RatioRow Interleaved(const QString& measure, int runs, const std::function<double(int run)>& program,
                     const std::function<double(int run)>& baseline);

// The medians of measures taken in turn, as Interleaved's; a run returns its figure.
RatioRow Medians(const QString& measure, const std::vector<double>& program,
                 const std::vector<double>& baseline);

void PrintTable(const std::vector<RatioRow>& rows);
