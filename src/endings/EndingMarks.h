#pragma once

#include "endings/EndingList.h"

#include <QList>

class StoreDb;

// The 確認済み marks: a marked ending stays out of the unmarked list while its program's row says
// what it said when marked. The marks live beside what the imports write, so no undo records them.
namespace EndingMarks {

// Marks each of the endings as seen as it is now, in one transaction. Throws StoreError.
void Mark(StoreDb& store, const QList<Ending>& endings);

} // namespace EndingMarks
