/*
 * Fills a store with names and amounts long enough to strain the width of every printed column,
 * and gives the command words that open a view on that data. Fill writes three periods, six
 * programs with their rewards and daily figures, and then the results of other services with
 * matching monthly sums. Words picks its arguments from the same month, dates and services, so the
 * constants in the two functions have to change together.
 */
#include "LargeFigureStore.h"

#include "teststore/StoreRows.h"

#include <tuple>

using namespace StoreRows;

namespace {

// A name of 100 characters, each program's own from its first ones.
QString LongName(int index) {
    // The number stands first so that names cut short in a narrow column still differ. With a
    // one-digit index this text has 19 characters; eleven additions of 8 bring it to 107, and the
    // cut below leaves exactly 100.
    QString name = QStringLiteral("%1番目のとても長い名前の広告プログラム").arg(index);
    while (name.size() < 100)
        name += QStringLiteral("の説明が続きます");
    return name.left(100);
}

} // namespace

namespace LargeFigureStore {

void Fill(StoreDb& store) {
    Add(store, Period{"200411", "2004年11月以前"});
    Add(store, Period{"200412", "2004年12月"});
    Add(store, Period{"200501", "2005年01月"});
    for (int index = 1; index <= 6; ++index) {
        // Pads the number to five digits: index 1 gives s00001.
        const QString id = QStringLiteral("s%1").arg(index, 5, 10, QLatin1Char('0'));
        AddWithOwners(store, Program{.ProID = id, .ProName = LongName(index)});
        // Ten digits (the most a period's reward holds), and the sums of them more.
        Add(store, Reward{.YMID = "200411", .ProID = id, .Amount = 2147483647LL - index});
        // Adding the index keeps the programs' amounts apart. Over the six programs this month
        // sums to 7,407,407,361 and the next one to 12,000,000,021, both beyond a 32-bit integer.
        Add(store, Reward{.YMID = "200412", .ProID = id, .Amount = 1234567890LL + index});
        Add(store, Reward{.YMID = "200501", .ProID = id, .Amount = 2000000000LL + index});
        // Its end comes two days after the newest report, so the endings name every program.
        store.Run(QStringLiteral(
                      "INSERT INTO TProgramReportMaster VALUES (?, '2005/01/20', '2005/01/17', '契約中', "
                      "NULL, '2005/01/17', 1, NULL)"),
                  {id});
        for (const char* date : {"2005/01/17", "2005/01/18"}) {
            Add(store, Day{.ProID = id,
                           .ActDate = QString::fromLatin1(date),
                           .Uriage = 2147483647LL,
                           .YesUri = 1999999999LL + index,
                           .MikakuteiUri = 2088888888LL,
                           .YesUriCnt = 1999999999LL,
                           .YesReadCnt = 1999999999LL,
                           .YesClickCnt = 1999999999LL,
                           .YesInpCnt = 2111111111LL});
        }
    }
    for (const char* date : {"2005/01/17", "2005/01/18"})
        store.Run(QStringLiteral("INSERT INTO TReportDateMaster VALUES (?)"), {QString::fromLatin1(date)});
    // Each pair of service and status occurs once, so the monthly sum written below equals a
    // single reward. A second result with the same pair would need its reward added to that row
    // instead.
    for (const auto& [afid, key, status] :
         {std::tuple{"valuecom", "r1", "confirmed"}, std::tuple{"valuecom", "r2", "pending"},
          std::tuple{"janet", "r3", "confirmed"}, std::tuple{"acctrade", "r4", "pending"}}) {
        // Larger than 2147483647, so already a single result needs 64 bits on its way to the page.
        const qint64 reward = 3999999999LL;
        store.Run(QStringLiteral(
                      "INSERT INTO TServiceResult (AFID, ResultKey, ResultDate, ResultYM, ItemName, "
                      "Reward, Sales, Currency, Status, ServiceResultID, SourceFile, ImportedAt) "
                      "VALUES (?, ?, '2005/01/10', '200501', ?, ?, ?, 'JPY', ?, ?, 'f.csv', '2005-01-20')"),
                  {QString::fromLatin1(afid), QString::fromLatin1(key), LongName(7), reward, reward,
                   QString::fromLatin1(status), QString::fromLatin1(key) + QString(30, u'9')});
        store.Run(QStringLiteral("INSERT INTO TServiceMonthSum VALUES ('200501', ?, 'JPY', ?, ?, 1)"),
                  {QString::fromLatin1(afid), QString::fromLatin1(status), reward});
    }
}

QStringList Words(const ReportView& view) {
    QStringList words{view.CliName};
    // The words follow the order in which the view lists its arguments, after its command name. A
    // kind of argument without a case here would add no word.
    for (const ReportView::Argument argument : view.Arguments) {
        switch (argument) {
        case ReportView::Argument::Month:
            words << QStringLiteral("200501");
            break;
        case ReportView::Argument::Date:
            words << QStringLiteral("2005/01/17");
            break;
        case ReportView::Argument::Service:
            words << QStringLiteral("valuecom");
            break;
        }
    }
    return words;
}

} // namespace LargeFigureStore
