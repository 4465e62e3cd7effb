#pragma once

#include <QString>

class StoreDb;

// The program tree that the ad-name tests share.
namespace ProgramFixture {

QString StoredName(StoreDb& store, const QString& proId);

// Category 1 カード: A001 アドA with P1 旅行カード ABC and P2 旅行ツアー, A002 アドB with P3.
// Category 2 旅行: A001 アドA again with P4 (no end date), A003 アドC with P5.
// In tree order: 0 cate1, 1 cate1_A001, 2 P1, 3 P2, 4 cate1_A002, 5 P3, 6 cate2, 7 cate2_A001,
// 8 P4, 9 cate2_A003, 10 P5.
void AddSample(StoreDb& store);

} // namespace ProgramFixture
