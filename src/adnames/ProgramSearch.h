#pragma once

#include "adnames/ProgramTree.h"

#include <QStringList>
#include <optional>

// The word search over the program tree: it walks from the start node (not tested itself)
// to either end and stops there; it never wraps around.
namespace ProgramSearch {

enum class Direction { Down, Up };
enum class Combine { AllTerms, AnyTerm };

// The terms are lower-cased already (SearchTerms::Split); the node texts are lower-cased here.
std::optional<int> Find(const ProgramTree& tree, std::optional<int> start, const QStringList& terms,
                        Combine combine, Direction direction);

} // namespace ProgramSearch
