#pragma once

#include <QString>
#include <QStringList>

namespace SearchTerms {

// The words of the search box, lower-cased, split at half-width and full-width spaces;
// empty when the box holds nothing but spaces.
QStringList Split(const QString& typed);

} // namespace SearchTerms
