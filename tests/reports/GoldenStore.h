#pragma once

#include "support/TempProgramFolder.h"

#include <QString>

// The store of the golden-output tests: four real report files of three months imported in
// date order, as a user's daily imports would leave it.
namespace GoldenStore {

// Imports the reports into the folder's store; fails the test when an import does not complete.
void Import(const TempProgramFolder& home);

// The reviewed reference text of a view; fails the test, and leaves the actual text beside the
// build for review, when it differs or is missing. A missing reference is never written.
void ExpectMatches(const QString& referenceName, const QString& actual);

} // namespace GoldenStore
