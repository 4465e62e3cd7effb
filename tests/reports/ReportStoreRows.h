#pragma once

#include "store/StoreDb.h"

#include <QString>

// Rows written straight into a test store, as an import would leave them.
namespace ReportStoreRows {

struct DayFigures {
    qint64 Uriage = 0;
    qint64 YesUri = 0;
    qint64 MikakuteiUri = 0;
    qint64 YesUriCnt = 0;
    qint64 YesReadCnt = 0;
    qint64 YesClickCnt = 0;
    qint64 YesInpCnt = 0;
};

void AddPeriod(StoreDb& store, const QString& ymId, const QString& ymName);
// A program of advertiser adId in category cateId ("カテゴリ<cateId>"), with its advertiser.
void AddProgram(StoreDb& store, const QString& proId, const QString& proName, const QString& adId = "ad1",
                int cateId = 1, const QVariant& endDate = QStringLiteral("2006/12/31"));
void AddDay(StoreDb& store, const QString& proId, const QString& date, const DayFigures& figures);
void AddReward(StoreDb& store, const QString& ymId, const QString& proId, qint64 reward);

} // namespace ReportStoreRows
