/*
 * Runs report imports against fresh stores in temporary folders and compares the resulting tables,
 * description files and outcomes with fixed text. A table of cases covers how report cells become
 * rows; the separate tests cover description files, progress messages, and runs that end as
 * Completed, Stopped (earlier records kept) or Failed (nothing kept). Records start from a default
 * row with chosen cells changed, get file line numbers from Rows, pass through Run, and are read
 * back by Query as fields joined with | and rows joined with ;. Stored rows have to be added
 * before Run, since several cases turn on what the store already holds.
 */
#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "import/ReportFile.h"
#include "import/ReportImporter.h"
#include "platform/Cp932Text.h"
#include "platform/HalfWidthSpaces.h"
#include "store/StoreDb.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace A8ReportFormat;
using ReportSamples::Query;
using ReportSamples::Record;
using ReportSamples::Rows;

namespace {

// One import into a store of its own, with the rows it must leave behind. The fields are filled by
// position in Cases, so their order here must match the order there.
struct ImportCase {
    // Printed by SCOPED_TRACE when a check fails, so it should state the rule the case is about.
    QString Name;
    std::vector<StoreRows::Row> Setup; // in the store before the import
    // The date sets the three periods of an import: its own month, the month before, and the one
    // before that, which stands for everything earlier and has 以前 in its name. 2005/01/17 gives
    // 200501, 200412 and 200411; 2005/02/03 gives 200502, 200501 and 200412, so the year can
    // change at either step back.
    QString ReportDate;
    // Raw cells as a report would hold them, with markup, spaces and separators still in place.
    // The importer does the cleaning, which is why the expected rows can differ from these texts.
    QList<QStringList> Records;
    QList<std::pair<QString, QString>> Expected; // query → its rows
};

// The ORDER BY in these queries is part of the check: the rows are compared as one joined string,
// so an unspecified order could fail a correct import.
const QString Periods = QStringLiteral("SELECT YMID, YMName FROM TYMMaster ORDER BY YMID");
const QString Rewards = QStringLiteral("SELECT YMID, ProID, Reward FROM TRewardMaster ORDER BY YMID, ProID");
// After the ID, program and date come the seven figures. The January case gives them the distinct
// values 1000 and 11 to 16, so two swapped columns would show up as a mismatch.
const QString Actions =
    QStringLiteral("SELECT ActID, ProID, ActDate, Uriage, YesUri, MikakuteiUri, YesUriCnt, YesReadCnt, "
                   "YesClickCnt, YesInpCnt FROM TActionMaster ORDER BY ActID");
// EndDate is the one date here that turns into NULL when its cell is blank; Query prints that as
// <null>, which keeps it apart from empty text.
const QString Programs = QStringLiteral("SELECT ProID, ProName, CateID, ADID, StartDate, EndDate, "
                                        "ContractDate, State FROM TProgramMaster ORDER BY ProID");

// Zero or fewer times gives a null string, as the loop never appends.
QString Repeated(const QString& part, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// Stored data mostly wins over the report. A stored program keeps its name, category, dates and
// state, a stored daily row for the same program and date keeps its figures, and a stored period
// keeps its name. Rewards for this month and last month are the exception: 6000 replaces a stored
// 5000, while a 0 in the report leaves the 5000 alone. The earlier-months reward is written in the
// cases that start without periods, and is left out in the two that start with some.
QList<ImportCase> Cases() {
    // The cut at 99 falls inside the tenth repeat: nine whole repeats make 90 characters, and 9 of
    // the next 10 complete the 99. An off-by-one in the cut therefore changes the expected text.
    const QString longName = Repeated(QStringLiteral("長い名前のプログラム"), 15); // 150 characters
    // Two cases need their numbers followed. With IDs 1, 2 and 5 taken, the first new row gets 4,
    // the second 3 and the third 6, so the gap is filled from its upper end before the column
    // grows. A daily row depends on the sum of the day's figures: -3 and 3 make 0 and add no row,
    // whereas 2147483647 twice makes 4294967294, which would be -2 in 32 bits and lose the row if
    // it were summed there.
    return {
        {QStringLiteral("January: the two months before are in the previous year"),
         {},
         QStringLiteral("2005/01/17"),
         {Record({{RewardThisMonth, QStringLiteral("1000")},
                  {RewardLastMonth, QStringLiteral("2000")},
                  {RewardEarlier, QStringLiteral("3000")},
                  {SalesYesterday, QStringLiteral("11")},
                  {Unconfirmed, QStringLiteral("12")},
                  {SalesCount, QStringLiteral("13")},
                  {LeadCount, QStringLiteral("14")},
                  {ClickCount, QStringLiteral("15")},
                  {ImpressionCount, QStringLiteral("16")}})},
         {{Periods, QStringLiteral("200411|2004年11月以前;200412|2004年12月;200501|2005年01月")},
          {Actions, QStringLiteral("1|p1|2005/01/17|1000|11|12|13|14|15|16")},
          {Rewards, QStringLiteral("200411|p1|3000;200412|p1|2000;200501|p1|1000")}}},
        {QStringLiteral("February: the month before the previous one is last December"),
         {},
         QStringLiteral("2005/02/03"),
         {Record({{RewardEarlier, QStringLiteral("30")}})},
         {{Periods, QStringLiteral("200412|2004年12月以前;200501|2005年01月;200502|2005年02月")},
          {Rewards, QStringLiteral("200412|p1|30")}}},
        {QStringLiteral("March: both months before are in the same year"),
         {},
         QStringLiteral("2005/03/31"),
         {Record({{RewardLastMonth, QStringLiteral("20")}})},
         {{Periods, QStringLiteral("200501|2005年01月以前;200502|2005年02月;200503|2005年03月")},
          {Rewards, QStringLiteral("200502|p1|20")}}},
        {QStringLiteral("After a gap the earlier-months period is added but gets no reward"),
         {StoreRows::Period{"200409", "2004年09月以前"}, StoreRows::Period{"200412", "2004年12月以前"}},
         QStringLiteral("2005/01/17"),
         {Record({{RewardLastMonth, QStringLiteral("2000")}, {RewardEarlier, QStringLiteral("3000")}})},
         {{Periods,
           QStringLiteral(
               "200409|2004年09月以前;200411|2004年11月以前;200412|2004年12月以前;200501|2005年01月")},
          {Rewards, QStringLiteral("200412|p1|2000")}}},
        {QStringLiteral("A record of zeros adds its masters only"),
         {},
         QStringLiteral("2005/01/17"),
         {Record({{EndDate, QStringLiteral("2005/12/31")}, {State, QStringLiteral("提携解除")}})},
         {{QStringLiteral("SELECT ADID, ADName FROM TADMaster"), QStringLiteral("s1|広告主一")},
          {QStringLiteral("SELECT CateID, CateName FROM TCategoryMaster"), QStringLiteral("1|カテゴリA")},
          {Programs, QStringLiteral("p1|プログラム一|1|s1|2005/01/01|2005/12/31|2005/01/02|0")},
          {Actions, QString()},
          {Rewards, QString()}}},
        {QStringLiteral("Only the earlier rewards above 0: no daily row, the earlier-months reward"),
         {},
         QStringLiteral("2005/01/17"),
         {Record({{RewardEarlier, QStringLiteral("300")}})},
         {{Actions, QString()}, {Rewards, QStringLiteral("200411|p1|300")}}},
        {QStringLiteral("Empty end date and empty figures"),
         {},
         QStringLiteral("2005/01/17"),
         {Record({{EndDate, QStringLiteral("  ")},
                  {RewardThisMonth, QString()},
                  {SalesYesterday, QStringLiteral("500")},
                  {ClickCount, QStringLiteral(" ")},
                  {State, QString()}})},
         {{Programs, QStringLiteral("p1|プログラム一|1|s1|2005/01/01|<null>|2005/01/02|0")},
          {Actions, QStringLiteral("1|p1|2005/01/17|0|500|0|0|0|0|0")}}},
        {QStringLiteral("A 150-character name keeps its first 99 characters"),
         {},
         QStringLiteral("2005/01/17"),
         {Record({{ProgramName, longName}})},
         {{QStringLiteral("SELECT ProName FROM TProgramMaster"), longName.left(99)}}},
        {QStringLiteral("A stored program keeps everything"),
         {StoreRows::Program{.ProID = "p1",
                             .ProName = "改名した名前",
                             .CateID = 7,
                             .ADID = "s9",
                             .StartDate = "2004/01/01",
                             .EndDate = QVariant(),
                             .ContractDate = "2004/01/02",
                             .State = 1}},
         QStringLiteral("2005/01/17"),
         {Record({{ProgramName, QStringLiteral("新しい名前")},
                  {EndDate, QStringLiteral("2005/02/28")},
                  {State, QStringLiteral("提携解除")}})},
         {{Programs, QStringLiteral("p1|改名した名前|7|s9|2004/01/01|<null>|2004/01/02|1")}}},
        {QStringLiteral("A reward read as 0 stays, one read as 6000 is overwritten"),
         {StoreRows::Period{"200411", "2004年11月以前"}, StoreRows::Period{"200412", "2004年12月"},
          StoreRows::Period{"200501", "2005年01月"},
          StoreRows::Reward{.RewardID = 1, .YMID = "200501", .ProID = "p1", .Amount = 5000},
          StoreRows::Reward{.RewardID = 2, .YMID = "200412", .ProID = "p1", .Amount = 5000},
          StoreRows::Reward{.RewardID = 3, .YMID = "200411", .ProID = "p1", .Amount = 5000}},
         QStringLiteral("2005/01/17"),
         {Record({{RewardThisMonth, QStringLiteral("6000")},
                  {RewardLastMonth, QStringLiteral("0")},
                  {RewardEarlier, QStringLiteral("7000")}})},
         {{Rewards, QStringLiteral("200411|p1|5000;200412|p1|5000;200501|p1|6000")}}},
        {QStringLiteral("Markup disappears from every value"),
         {},
         QStringLiteral("2005/01/17"),
         {Record({{AdName, QStringLiteral("<b>太字の</b>広告主")},
                  {Category, QStringLiteral(" <b>カテゴリB</b> ")},
                  {ProgramName, QStringLiteral("<b> 名前 </b>")}})},
         {{QStringLiteral("SELECT ADName FROM TADMaster"), QStringLiteral("太字の広告主")},
          {QStringLiteral("SELECT CateName FROM TCategoryMaster"), QStringLiteral("カテゴリB")},
          {QStringLiteral("SELECT ProName FROM TProgramMaster"), QStringLiteral("名前")}}},
        {QStringLiteral("New IDs follow the walk of the ID column"),
         {StoreRows::Category{1, "x"}, StoreRows::Category{2, "カテゴリB"}, StoreRows::Category{5, "y"},
          StoreRows::Day{.ActID = 1, .ProID = "q", .ActDate = "2005/01/01"},
          StoreRows::Day{.ActID = 2, .ProID = "q", .ActDate = "2005/01/02"},
          StoreRows::Day{.ActID = 5, .ProID = "q", .ActDate = "2005/01/03"}},
         QStringLiteral("2005/01/17"),
         {Record({{ClickCount, QStringLiteral("1")}}),
          Record({{ProgramId, QStringLiteral("p2")},
                  {Category, QStringLiteral("カテゴリB")},
                  {ClickCount, QStringLiteral("2")}}),
          Record({{ProgramId, QStringLiteral("p3")},
                  {Category, QStringLiteral("カテゴリC")},
                  {ClickCount, QStringLiteral("3")}})},
         {{QStringLiteral("SELECT ProID, CateID FROM TProgramMaster ORDER BY ProID"),
           QStringLiteral("p1|4;p2|2;p3|3")},
          {QStringLiteral("SELECT ActID, ProID FROM TActionMaster ORDER BY ActID"),
           QStringLiteral("1|q;2|q;3|p2;4|p1;5|q;6|p3")},
          {QStringLiteral("SELECT COUNT(*) FROM TADMaster"), QStringLiteral("1")}}},
        {QStringLiteral("A daily row already stored for the date keeps its first values"),
         {StoreRows::Day{.ActID = 1, .ProID = "p1", .ActDate = "2005/01/17", .Uriage = 100, .YesUri = 1}},
         QStringLiteral("2005/01/17"),
         {Record({{RewardThisMonth, QStringLiteral("999")}, {SalesYesterday, QStringLiteral("5")}})},
         {{QStringLiteral("SELECT ActID, Uriage, YesUri FROM TActionMaster"), QStringLiteral("1|100|1")},
          {Rewards, QStringLiteral("200501|p1|999")}}},
        {QStringLiteral("Signs, thousands separators and a sum past 32 bits"),
         {},
         QStringLiteral("2005/01/17"),
         {Record({{RewardThisMonth, QStringLiteral("1,234")}, {SalesYesterday, QStringLiteral("-5")}}),
          Record({{ProgramId, QStringLiteral("p2")},
                  {SalesYesterday, QStringLiteral("2,147,483,647")},
                  {Unconfirmed, QStringLiteral("+2147483647")}}),
          Record({{ProgramId, QStringLiteral("p3")},
                  {RewardThisMonth, QStringLiteral("-3")},
                  {SalesYesterday, QStringLiteral("3")}})},
         {{QStringLiteral("SELECT ProID, Uriage, YesUri, MikakuteiUri FROM TActionMaster ORDER BY ActID"),
           QStringLiteral("p1|1234|-5|0;p2|0|2147483647|2147483647")},
          {Rewards, QStringLiteral("200501|p1|1234")}}},
    };
}

} // namespace

// Takes the table one case at a time through the same steps: fill the store, import, then run the
// expected queries.
TEST(ReportImporter, ImportsEachCaseAsDesigned) {
    for (const ImportCase& test : Cases()) {
        // The trace lasts for one pass of the loop, so a failure below is reported with the name
        // of its own case.
        SCOPED_TRACE(test.Name.toStdString());
        // A new folder and store for each case keep rows, IDs and description files of one case
        // out of the next. The folder is declared first, so it outlives the store that lies in it.
        TempProgramFolder home;
        auto store = home.OpenStore();
        // Must come before the import: new IDs, kept values and the earlier-months reward depend
        // on these rows.
        StoreRows::Add(*store, test.Setup);
        const ReportImporter::Result result =
            ReportImporter(*store, home.Path()).Run(test.ReportDate, Rows(test.Records));
        // An import that did not complete makes the row checks meaningless, so this ends the whole
        // test, including the cases still to come, and prints the importer's own message.
        ASSERT_EQ(result.Kind, ReportImporter::Outcome::Completed) << result.Message.toStdString();
        // Imported counts the records handled, not the rows added: a record of zeros and one for a
        // program already stored count as well.
        EXPECT_EQ(result.Imported, test.Records.size());
        // Both sides become UTF-8 std::string so that a mismatch prints as readable text. A query
        // that finds no rows gives an empty string, which is how a case states that nothing was
        // added.
        for (const auto& [sql, rows] : test.Expected)
            EXPECT_EQ(Query(*store, sql).toStdString(), rows.toStdString()) << sql.toStdString();
    }
}

// Follows empty cells from the file text to the store, where empty text and NULL are different
// values. The first record has quoted empty cells, the second has just its IDs changed as a
// control, and the third is cut short.
TEST(ReportImporter, StoresEmptyTextCellsAsEmptyTextAndAnEmptyEndDateAsNull) {
    // Read from the file text: the reader and the cleaning both meet the empty cells.
    QList<QStringList> records{Record({{AdName, QString()},
                                       {Category, QString()},
                                       {ProgramName, QString()},
                                       {Url, QString()},
                                       {StartDate, QString()},
                                       {Description, QString()},
                                       {ContractDate, QString()},
                                       {ClickCount, QStringLiteral("1")}}),
                               Record({{AdId, QStringLiteral("s2")}, {ProgramId, QStringLiteral("p2")}})};
    // FileText quotes the cells, so a null or empty one is written as a pair of quotes. The
    // unquoted form has to be appended by hand below.
    QString text = ReportSamples::FileText(records);
    // Ten fields, ending at the contract date. The figures and the state are absent, and the
    // import must treat them as 0.
    text += QStringLiteral("s3,,,p3,,,,,,\r\n"); // bare empty fields, and a row cut short
    const ReportRows rows = ReportFile::FromText(text);
    // The short row has to survive reading as a record of its own, or the counts and rows below
    // would be about something else.
    ASSERT_EQ(rows.Records.size(), 3);

    TempProgramFolder home;
    auto store = home.OpenStore();
    const ReportImporter::Result result =
        ReportImporter(*store, home.Path()).Run(QStringLiteral("2005/01/17"), rows.Records);
    ASSERT_EQ(result.Kind, ReportImporter::Outcome::Completed) << result.Message.toStdString();
    EXPECT_EQ(result.Imported, 3);
    // A blank end date is NULL in all three programs, while a blank name, start date or contract
    // date stays empty text. p3 has state 0 because its row ends before the state column; p1 and
    // p2 carry the default 契約中 and get 1.
    EXPECT_EQ(Query(*store, Programs), QStringLiteral("p1||1|s1||<null>||1;"
                                                      "p2|プログラム一|2|s2|2005/01/01|<null>|2005/01/02|1;"
                                                      "p3||1|s3||<null>||0"));
    // An advertiser without a name still gets its row, with empty text; a NULL name would print as
    // <null>.
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT ADID, ADName FROM TADMaster ORDER BY ADID")),
              QStringLiteral("s1|;s2|広告主一;s3|"));
    // The empty category name is treated like any other name: p1 creates it as 1, p2 adds カテゴリA as
    // 2, and p3 finds the empty one again and shares 1.
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT CateID, CateName FROM TCategoryMaster ORDER BY CateID")),
              QStringLiteral("1|;2|カテゴリA"));
    // The path is built from the advertiser ID and the program ID: data/s1/p1.txt.
    QFile description(home.File(QStringLiteral("data/s1/p1.txt")));
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    // The file holds the URL and the description, each followed by CR LF. With both empty just the
    // two line ends remain; the file is opened without text mode, so they are compared byte for
    // byte.
    EXPECT_EQ(description.readAll(), QByteArray("\r\n\r\n"));
}

// One importer runs three times on one store, which also shows that an importer can be used again
// after a completed run.
TEST(ReportImporter, WritesEachNewProgramsDescriptionOnce) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    ReportImporter importer(*store, home.Path());
    // A <br> must become a line break in the file, while the <b> tags vanish and leave their text.
    const QStringList first =
        Record({{Description, QStringLiteral("一文目です。<br>二文目は<b>太字</b>です。")},
                {Url, QStringLiteral("https://example.com/a")}});
    ASSERT_EQ(importer.Run(QStringLiteral("2005/01/17"), Rows({first})).Kind,
              ReportImporter::Outcome::Completed);
    const QString path = home.File(QStringLiteral("data/s1/p1.txt"));
    // The URL comes first, then the description, in code page 932. Encode gives an optional; the *
    // relies on these characters having a code in that page.
    const QByteArray expected =
        *Cp932Text::Encode(QStringLiteral("https://example.com/a\r\n一文目です。\r\n二文目は太字です。\r\n"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    // QFile cannot be opened while it is already open, and closing also makes the second read
    // start again from the first byte.
    file.close();

    // The next report's text for a program already stored changes nothing.
    const QStringList later = Record({{Description, QStringLiteral("新しい説明")}});
    // The date moves on by a day, so this is a new report and not a repeat of the first one. The
    // program is already stored, so its new description must not reach the file.
    ASSERT_EQ(importer.Run(QStringLiteral("2005/01/18"), Rows({later})).Kind,
              ReportImporter::Outcome::Completed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);

    // Identifiers that are not plain name no file; the program is still stored.
    const QStringList odd = Record({{AdId, QStringLiteral("a/b")}, {ProgramId, QStringLiteral("..")}});
    // As a path, a/b would create a folder inside another and .. would name a parent. The run
    // still has to complete, because the file is left out without the record being refused.
    ASSERT_EQ(importer.Run(QStringLiteral("2005/01/18"), Rows({odd})).Kind,
              ReportImporter::Outcome::Completed);
    // Shows that the odd advertiser ID reaches the store unchanged; it is just not used as a
    // folder name.
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT ADID FROM TProgramMaster WHERE ProID = '..'")),
              QStringLiteral("a/b"));
    // Lists files and folders alike, so a stray folder a or a misplaced text file would appear
    // next to s1.
    EXPECT_EQ(QDir(home.File(QStringLiteral("data"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("s1")});
}

// The status callback is the third argument of Run. It receives the position, the total and the
// program name for the user to read.
TEST(ReportImporter, TellsTheProgressOfEachRecord) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    QList<QStringList> records;
    // Each name gets a leading space and markup, so the status text can show whether it was built
    // from the cleaned name or from the raw cell.
    for (int i = 1; i <= 120; ++i)
        records.append(Record({{ProgramId, QStringLiteral("p%1").arg(i)},
                               {ProgramName, QStringLiteral(" <b>プログラム%1</b>").arg(i)}}));
    QStringList statuses;
    ReportImporter(*store, home.Path())
        .Run(QStringLiteral("2005/01/17"), Rows(records),
             [&](const QString& status) { statuses.append(status); });
    // One status for each record, with none added at the start or the end. The ASSERT also guards
    // the index used below.
    ASSERT_EQ(statuses.size(), 120);
    // Index 2 is the third record, since the number shown counts from 1.
    EXPECT_EQ(statuses.at(2), QStringLiteral("[3 / 120] プログラム3"));
}

// An unreadable record ends the import as Stopped: the records before it stay, and neither it nor
// those after it leave anything behind.
TEST(ReportImporter, StopsAtARecordItCannotReadAndKeepsTheOnesBefore) {
    // Pairs a bad record with the exact text of its problem, which gives the column number counted
    // from 1, the column's name and, for a figure, the value as it stands in the report.
    // 2147483648 is one past the largest 32-bit number. An ID made of a space is reported as
    // empty, just like one without any text.
    const QList<std::pair<QStringList, QString>> badRecords{
        {Record({{ProgramId, QStringLiteral("p3")}, {SalesCount, QStringLiteral("12a")}}),
         QStringLiteral("16列目「昨日売上数」の値「12a」が整数として読めません。")},
        {Record({{ProgramId, QStringLiteral("p3")}, {RewardEarlier, QStringLiteral("1,23")}}),
         QStringLiteral("13列目「前々月までの報酬額」の値「1,23」が整数として読めません。")},
        {Record({{ProgramId, QStringLiteral("p3")}, {ImpressionCount, QStringLiteral("2147483648")}}),
         QStringLiteral("19列目「昨日インプレッション数」の値「2147483648」が整数として読めません。")},
        {Record({{ProgramId, QStringLiteral("p3")}, {AdId, QStringLiteral(" ")}}),
         QStringLiteral("1列目「広告主ID」が空です。")},
        {Record({{ProgramId, QStringLiteral("p3")}, {AdId, QString()}}),
         QStringLiteral("1列目「広告主ID」が空です。")},
        {Record({{ProgramId, QStringLiteral("")}, {ProgramName, QStringLiteral("プログラム一")}}),
         QStringLiteral("4列目「プログラムID」が空です。")},
    };
    for (const auto& [bad, problem] : badRecords) {
        SCOPED_TRACE(problem.toStdString());
        TempProgramFolder home;
        auto store = home.OpenStore();
        // The bad record stands between good ones, to show both what is kept and what is never
        // reached. Its s1 becomes s3 in a copy, because the list is const, so an advertiser saved
        // too early would be visible as s3. Where the advertiser ID itself is blank there is no s1
        // to replace.
        const QList<QStringList> records{
            Record({{ProgramId, QStringLiteral("p1")}, {ClickCount, QStringLiteral("1")}}),
            Record({{ProgramId, QStringLiteral("p2")}, {ClickCount, QStringLiteral("2")}}),
            QStringList(bad).replaceInStrings(QStringLiteral("s1"), QStringLiteral("s3")),
            Record({{ProgramId, QStringLiteral("p4")}, {ClickCount, QStringLiteral("4")}}),
        };
        const ReportImporter::Result result =
            ReportImporter(*store, home.Path()).Run(QStringLiteral("2005/01/17"), Rows(records));
        // Stopped, unlike Failed, means that the finished records were kept.
        EXPECT_EQ(result.Kind, ReportImporter::Outcome::Stopped);
        EXPECT_EQ(result.Imported, 2);
        EXPECT_TRUE(result.Message.contains(QStringLiteral("4行目（3件目）")))
            << result.Message.toStdString();
        // The message also names the program by name and ID, with the ID trimmed. ProgramId counts
        // from 1 and the list from 0, hence the - 1. For an empty ID the brackets stay empty.
        EXPECT_TRUE(result.Message.contains(
            QStringLiteral("プログラム一（%1）").arg(HalfWidthSpaces::Trim(bad.at(ProgramId - 1)))))
            << result.Message.toStdString();
        EXPECT_TRUE(result.Message.contains(problem)) << result.Message.toStdString();
        // p4 is readable but comes after the bad record, so it must be absent along with p3.
        EXPECT_EQ(Query(*store, QStringLiteral("SELECT ProID FROM TProgramMaster ORDER BY ProID")),
                  QStringLiteral("p1;p2"));
        EXPECT_EQ(Query(*store, QStringLiteral("SELECT ProID FROM TActionMaster ORDER BY ProID")),
                  QStringLiteral("p1;p2"));
        // p1 and p2 share s1; an s3 here would mean that the bad record's advertiser was stored
        // before its cells were checked.
        EXPECT_EQ(Query(*store, QStringLiteral("SELECT ADID FROM TADMaster")), QStringLiteral("s1"));
        // Nor may the description file be written before the record is known to be readable.
        EXPECT_FALSE(QFile::exists(home.File(QStringLiteral("data/s3/p3.txt"))));
    }
}

// A file that cannot be written counts as a problem of its record, with the outcome Stopped, and
// not as a failure of the whole import.
TEST(ReportImporter, StopsAtADescriptionFileItCannotWrite) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    // A file where the advertiser's folder should be.
    ASSERT_TRUE(QDir().mkpath(home.File(QStringLiteral("data"))));
    // A plain file takes the name data/s2, so no folder of that name can be created and p2.txt has
    // nowhere to go.
    QFile blocker(home.File(QStringLiteral("data/s2")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The first record belongs to s1 and is written normally; the second needs the blocked folder.
    const QList<QStringList> records{
        Record({{ClickCount, QStringLiteral("1")}}),
        Record({{AdId, QStringLiteral("s2")},
                {ProgramId, QStringLiteral("p2")},
                {ClickCount, QStringLiteral("1")}}),
    };
    const ReportImporter::Result result =
        ReportImporter(*store, home.Path()).Run(QStringLiteral("2005/01/17"), Rows(records));
    EXPECT_EQ(result.Kind, ReportImporter::Outcome::Stopped);
    EXPECT_EQ(result.Imported, 1);
    // The message has to contain the path, so that the user can find what is in the way.
    EXPECT_TRUE(result.Message.contains(QStringLiteral("data/s2"))) << result.Message.toStdString();
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT ProID FROM TProgramMaster")), QStringLiteral("p1"));
    // The failed record is undone as a whole: neither its program p2 nor its advertiser s2
    // remains.
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT ADID FROM TADMaster")), QStringLiteral("s1"));
}

// An error from the database undoes the records that had already gone in, unlike an unreadable
// record, which keeps them.
TEST(ReportImporter, AStoreFailureKeepsNothingOfTheImport) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    // The third program cannot go in: it would be the second one of p1 and p3. An index, since the
    // import runs with the connection's triggers off.
    store->Run(QStringLiteral("CREATE UNIQUE INDEX refused ON TProgramMaster ((ProID IN ('p1', 'p3')))"));
    // The index value is 1 for p1, 0 for p2 and 1 again for p3, so two records go in before the
    // third collides with the first. That leaves real rows to roll back.
    QList<QStringList> records;
    for (int i = 1; i <= 4; ++i)
        records.append(
            Record({{ProgramId, QStringLiteral("p%1").arg(i)}, {RewardThisMonth, QStringLiteral("10")}}));
    ReportImporter importer(*store, home.Path());
    const ReportImporter::Result result = importer.Run(QStringLiteral("2005/01/17"), Rows(records));
    EXPECT_EQ(result.Kind, ReportImporter::Outcome::Failed);
    // Two records were handled before the error, but none of them is kept, so the count goes back
    // to 0.
    EXPECT_EQ(result.Imported, 0);
    // The database error names the index, and the importer's message must pass that text on.
    EXPECT_TRUE(result.Message.contains(QStringLiteral("refused"))) << result.Message.toStdString();
    // Covers the periods, the three masters and both result tables, so a part committed on its own
    // would be noticed.
    for (const QString& table :
         {QStringLiteral("TYMMaster"), QStringLiteral("TADMaster"), QStringLiteral("TCategoryMaster"),
          QStringLiteral("TProgramMaster"), QStringLiteral("TActionMaster"), QStringLiteral("TRewardMaster")})
        EXPECT_EQ(Query(*store, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), QStringLiteral("0"))
            << table.toStdString();

    // The description files already written belong to no row; the next import writes them again.
    store->Run(QStringLiteral("DROP INDEX refused"));
    // The same importer and connection must work again after the rollback; a transaction left open
    // by the failure would show here.
    ASSERT_EQ(importer.Run(QStringLiteral("2005/01/17"), Rows(records)).Kind,
              ReportImporter::Outcome::Completed);
    // One reward of 10 for this month from each of the four records; their other two reward cells
    // are 0 and add nothing.
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT COUNT(*) FROM TRewardMaster")), QStringLiteral("4"));
}

// Run takes its date in one form, yyyy/MM/dd, and it has to be a real day. The cases are no text,
// a day February does not have, and the right day with hyphens.
TEST(ReportImporter, RefusesADateThatIsNotADate) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    for (const QString& date : {QString(), QStringLiteral("2005/02/30"), QStringLiteral("2005-01-17")}) {
        const ReportImporter::Result result = ReportImporter(*store, home.Path()).Run(date, Rows({Record()}));
        EXPECT_EQ(result.Kind, ReportImporter::Outcome::Failed) << date.toStdString();
    }
    // One store serves the three dates, so a row from any of the refused runs would still be here.
    EXPECT_EQ(Query(*store, QStringLiteral("SELECT COUNT(*) FROM TProgramMaster")), QStringLiteral("0"));
}
