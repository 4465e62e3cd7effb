/*
 * Finds the next tree node whose text satisfies the search terms. Each term becomes one
 * SearchPattern before the walk, then ProgramTree's Next or Previous supplies nodes one by one
 * until a text matches or the order runs out.
 */
#include "adnames/ProgramSearch.h"

#include "adnames/SearchPattern.h"

#include <algorithm>
#include <vector>

namespace ProgramSearch {

std::optional<int> Find(const ProgramTree& tree, std::optional<int> start, const QStringList& terms,
                        Combine combine, Direction direction) {
    // With no patterns all_of is true, so the very next node would count as a match.
    if (terms.isEmpty())
        return std::nullopt;
    std::vector<SearchPattern> patterns;
    for (const QString& term : terms)
        patterns.emplace_back(term);
    std::optional<int> node = start;
    while (true) {
        node = direction == Direction::Down ? tree.Next(node) : tree.Previous(node);
        if (!node)
            return std::nullopt;
        const QString text = tree.Nodes().at(*node).Text.toLower();
        const auto found = [&text](const SearchPattern& pattern) { return pattern.IsFoundIn(text); };
        const bool matches = combine == Combine::AllTerms
                                 ? std::all_of(patterns.begin(), patterns.end(), found)
                                 : std::any_of(patterns.begin(), patterns.end(), found);
        if (matches)
            return node;
    }
}

} // namespace ProgramSearch
