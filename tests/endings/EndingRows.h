#pragma once

class StoreDb;

// A store whose newest report (2005/01/10) tells two endings: 旅行の広告 (p1) ends on 2005/01/20
// and earned 900; カードの広告 (p2) left 契約中 for 提携解除.
namespace EndingRows {

void AddTwo(StoreDb& store);

} // namespace EndingRows
