#pragma once

#include <QString>
#include <optional>

// Whether a typed display name may be stored for the shown program, and in what form.
namespace ProgramNameRule {

constexpr int ShortestLength = 6;
constexpr int LongestLength = 100;

struct Refusal {
    QString Title;
    QString Text;
};

struct Outcome {
    std::optional<Refusal> Refused;
    QString Name; // the name to store when not refused
};

// Half-width spaces at the ends are dropped; full-width spaces and line breaks stay, and a
// line break is stored and counted as CR LF. Lengths are UTF-16 code units.
Outcome Check(const QString& shownProId, const QString& typedName);

} // namespace ProgramNameRule
