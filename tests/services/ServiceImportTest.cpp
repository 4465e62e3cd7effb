/*
 * Feeds reports of other services through the import into a temporary program folder's store, then
 * compares stored rows, monthly sums, log entries and grids with values written out by hand. A
 * test parses a report from a sample file or from lines in the code, pairs it with a mapping that
 * names its columns, and runs it either straight into the results or through the layers that also
 * log it and ask a policy first. Most checks repeat an import or read the store back, because the
 * main promises are that nothing is counted twice and that a refused file leaves no trace. The
 * tests share no store, only the constant time and the helpers at the top.
 */
#include "import/ImportLog.h"
#include "import/ImportPolicy.h"
#include "import/ImportUndo.h"
#include "import/ReportSamples.h"
#include "reports/MonthViews.h"
#include "reports/ReportGridTsv.h"
#include "reports/TotalsViews.h"
#include "services/AllServicesView.h"
#include "services/OtherServiceImport.h"
#include "services/RecordedServiceImport.h"
#include "services/ServiceMapping.h"
#include "services/ServiceMappingStore.h"
#include "services/ServiceReportFile.h"
#include "services/ServiceResultImport.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "support/FileBytes.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Expected texts further down are derived from this moment, such as "2024/03/01 09:30" in the
// repeat question and "2024/03/02 09:30:00" in the log, so changing it means changing those as
// well.
const QDateTime Now(QDate(2024, 3, 1), QTime(9, 30));

// The clock holds a copy of the given time and returns it on each call, so an import's start and
// end times come out equal and can be compared exactly.
ReportImportJob::Recording Recording(const QString& origin, const QDateTime& now) {
    return {origin, 31, [now] { return now; }};
}

ServiceReportFile Fixture(const char* name) {
    return ServiceReportFile::Read(QStringLiteral(PERUKION_TEST_DATA "/services/") +
                                   QString::fromLatin1(name));
}

// The only mapping here with a result ID column. Rows read through it are matched by that ID, so a
// later file can change a stored result instead of adding a second one.
ServiceMapping Utf8Mapping() {
    ServiceMapping mapping;
    mapping.DateColumn = QStringLiteral("発生日時");
    mapping.NameColumn = QStringLiteral("プログラム名");
    mapping.RewardColumn = QStringLiteral("報酬額");
    mapping.SalesColumn = QStringLiteral("売上金額");
    mapping.StatusColumn = QStringLiteral("ステータス");
    mapping.ResultIdColumn = QStringLiteral("成果ID");
    return mapping;
}

// Has neither a sales nor a result ID column: sales end up null in the store, and a repeated row
// can be recognised only by its content and by how often it occurs. The status words stay at the
// defaults of the mapping.
ServiceMapping Cp932Mapping() {
    ServiceMapping mapping;
    mapping.DateColumn = QStringLiteral("日付");
    mapping.NameColumn = QStringLiteral("広告名");
    mapping.RewardColumn = QStringLiteral("報酬");
    mapping.StatusColumn = QStringLiteral("状態");
    return mapping;
}

// Replaces the defaults for date format, status words and currency. Rewards in this currency are
// stored in cents, so earnings of 12.34 are expected as 1234 in the store.
ServiceMapping DollarMapping() {
    ServiceMapping mapping;
    mapping.DateColumn = QStringLiteral("Date");
    mapping.DateFormat = QStringLiteral("M-d-yyyy");
    mapping.NameColumn = QStringLiteral("Item Name");
    mapping.RewardColumn = QStringLiteral("Earnings");
    mapping.StatusColumn = QStringLiteral("Status");
    mapping.ConfirmedWords = {QStringLiteral("Shipped")};
    // Emptied on purpose, so that no status word of this layout counts as pending.
    mapping.PendingWords = {};
    mapping.RejectedWords = {QStringLiteral("Returned")};
    mapping.Currency = QStringLiteral("USD");
    return mapping;
}

// Flattens the results of one service into a single string, cells parted by | and rows by ; in the
// order of their IDs. A service without results gives an empty string, and n rows hold n - 1
// semicolons as long as no name contains one.
QString Rows(StoreDb& store, const QString& afid) {
    // Null sales are turned into the word null, since toString would otherwise make them look like
    // an empty text. That keeps "the report has no sales column" apart from sales of 0.
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT ResultDate, ResultYM, ItemName, COALESCE(Sales, 'null'), Reward, "
                                 "Currency, Status FROM TServiceResult WHERE AFID = ? ORDER BY ResultID"),
                  {afid});
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        // The bound has to match the number of columns in the SELECT above.
        for (int i = 0; i < 7; ++i)
            cells << query.value(i).toString();
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

// The monthly sums the store keeps for the grid, beside the same sums worked out from the results.
void ExpectKeptSumsOfTheResults(StoreDb& store) {
    const auto rows = [&](const QString& sql) {
        QSqlQuery query = store.Run(sql);
        QStringList all;
        while (query.next()) {
            QStringList cells;
            // Both queries give six columns. The one on the kept table uses SELECT *, so it relies
            // on the table's columns standing in the order month, service, currency, status, sum,
            // count.
            for (int i = 0; i < 6; ++i)
                cells << query.value(i).toString();
            all << cells.join(u'|');
        }
        return all;
    };
    EXPECT_EQ(
        rows(QStringLiteral("SELECT * FROM TServiceMonthSum ORDER BY ResultYM, AFID, Currency, Status")),
        rows(QStringLiteral("SELECT ResultYM, AFID, Currency, Status, SUM(Reward), COUNT(*) FROM "
                            "TServiceResult GROUP BY ResultYM, AFID, Currency, Status ORDER BY ResultYM, "
                            "AFID, Currency, Status")));
}

ServiceReportFile Lines(const QStringList& lines) {
    return ServiceReportFile::FromBytes(
        (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), QStringLiteral("part.csv"));
}

} // namespace

TEST(ServiceImport, EachLayoutImportsByItsMapping) {
    const struct {
        const char* File;
        const char* Service;
        ServiceMapping Mapping;
        const char* Rows;
    } cases[] = {
        {"utf8_bom_yen.csv", "valuecom", Utf8Mapping(),
         "2024/01/05|202401|ふとん乾燥機|12800|1234|JPY|confirmed;2024/01/20|202401|英会話, "
         "体験|0|500|JPY|pending;"
         "2024/02/02|202402|ふとん乾燥機|12800|1234|JPY|rejected;2024/02/"
         "14|202402|電子書籍|2000|200|JPY|pending"},
        {"cp932_status.csv", "janet", Cp932Mapping(),
         "2023/12/31|202312|㈱テスト通販|null|1000|JPY|confirmed;2024/01/"
         "03|202401|㈱テスト通販|null|1000|JPY|confirmed;"
         "2024/01/03|202401|㈱テスト通販|null|1000|JPY|confirmed;2024/01/"
         "09|202401|髙島屋のギフト|null|2500|JPY|pending;"
         "2024/01/10|202401|返品|null|-300|JPY|confirmed"},
        {"utf16_tab_usd.tsv", "amazonecom", DollarMapping(),
         "2024/01/05|202401|Kindle Paperwhite|null|1234|USD|confirmed;2024/01/17|202401|USB-C "
         "Cable|null|99|USD|confirmed;"
         "2024/02/01|202402|USB-C Cable|null|-99|USD|rejected"},
    };
    // One store serves all three cases. They don't disturb each other because each uses another
    // service, and both the rows and the check for an earlier import are asked per service.
    TempProgramFolder home;
    auto store = home.OpenStore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const ServiceReportFile file = Fixture(c.File);
        const QString service = QString::fromLatin1(c.Service);
        EXPECT_FALSE(ServiceResultImport::ImportedBefore(*store, service, file));
        const ServiceImportOutcome outcome = ServiceResultImport::Run(*store, service, file, c.Mapping, Now);
        EXPECT_FALSE(outcome.Message) << outcome.Message.value_or(QString()).toStdString();
        // Each record must become a row of its own. The cp932 file has two identical rows for
        // 2024/01/03 and no IDs, and merging them would give fewer rows than the file has.
        EXPECT_EQ(outcome.Added, file.Rows.size());
        EXPECT_EQ(Rows(*store, service), QString::fromUtf8(c.Rows));
        // The answer is the time of the earlier import, not a plain yes, which is what lets a
        // caller tell the user when the file was read.
        EXPECT_EQ(ServiceResultImport::ImportedBefore(*store, service, file), Now);

        // The same file again adds nothing: every row is known by its ID or by its occurrence.
        const ServiceImportOutcome again = ServiceResultImport::Run(*store, service, file, c.Mapping, Now);
        EXPECT_EQ(again.Added + again.Updated, 0);
        EXPECT_EQ(Rows(*store, service), QString::fromUtf8(c.Rows));
    }
}

TEST(ServiceImport, AResultIdUpdatesTheResultAndAnOverlappingFileAddsOnlyItsNewRows) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    ServiceResultImport::Run(*store, QStringLiteral("valuecom"), Fixture("utf8_bom_yen.csv"), Utf8Mapping(),
                             Now);
    // R-1002 is already stored as pending with 500 and comes back as confirmed, while R-1005 is
    // new. The name holds a comma, so it is quoted to stay one cell.
    const ServiceReportFile later =
        Lines({QStringLiteral("成果ID,発生日時,プログラム名,売上金額,報酬額,ステータス"),
               QStringLiteral("R-1002,2024/01/20,\"英会話, 体験\",0,500,承認"),
               QStringLiteral("R-1005,2024/02/20,電子書籍,0,100,未確定")});
    const ServiceImportOutcome updated =
        ServiceResultImport::Run(*store, QStringLiteral("valuecom"), later, Utf8Mapping(), Now);
    EXPECT_EQ(updated.Updated, 1);
    EXPECT_EQ(updated.Added, 1);
    // Four separators mean five rows: the four of the first file and R-1005. An update that
    // inserted a row would give five separators.
    EXPECT_EQ(Rows(*store, QStringLiteral("valuecom")).count(u';'), 4);
    EXPECT_TRUE(Rows(*store, QStringLiteral("valuecom"))
                    .contains(QStringLiteral("英会話, 体験|0|500|JPY|confirmed")));
    // The update took the only pending result out of January 2024, so that sum has to disappear,
    // and confirmed grows from 1234 to 1734 with a count of 2.
    ExpectKeptSumsOfTheResults(*store);
    // The same result moved to another month, its status and reward changed again.
    ServiceResultImport::Run(*store, QStringLiteral("valuecom"),
                             Lines({QStringLiteral("成果ID,発生日時,プログラム名,売上金額,報酬額,ステータス"),
                                    QStringLiteral("R-1002,2024/03/02,\"英会話, 体験\",0,450,未確定")}),
                             Utf8Mapping(), Now);
    ExpectKeptSumsOfTheResults(*store);

    // Without IDs: the first three rows, then the whole file downloaded again with more rows.
    const QStringList lines = {QStringLiteral("日付,広告名,報酬,状態"),
                               QStringLiteral("2024/1/3,A,1000,確定"), QStringLiteral("2024/1/3,A,1000,確定"),
                               QStringLiteral("2024/1/4,B,500,未確定")};
    // mid(0, 3) takes the header and both A rows, which are identical in every cell. Only the B
    // row is left as new for the second run.
    ServiceResultImport::Run(*store, QStringLiteral("janet"), Lines(lines.mid(0, 3)), Cp932Mapping(), Now);
    const ServiceImportOutcome overlap =
        ServiceResultImport::Run(*store, QStringLiteral("janet"), Lines(lines), Cp932Mapping(), Now);
    EXPECT_EQ(overlap.Unchanged, 2);
    EXPECT_EQ(overlap.Added, 1);
    // Two is right in both directions: one would mean that equal rows were merged, four that the
    // second file had added its copies again.
    EXPECT_EQ(Rows(*store, QStringLiteral("janet")).count(QStringLiteral("|A|")), 2);
    ExpectKeptSumsOfTheResults(*store);
}

// The bad record stands between two good ones, so the test catches an import that writes rows as
// it goes and stops at the first bad one.
TEST(ServiceImport, ABadRecordOrAnOverlongCellRefusesTheWholeFileAndWritesNothing) {
    const struct {
        const char* what;
        QString badLine;
        QString said;
    } cases[] = {
        {"an amount that cannot be read", QStringLiteral("2024/1/4,B,1.000円,確定"),
         QStringLiteral("3行目（2件目）の列「報酬」の値「1.000円」")},
        {"a name longer than any report holds",
         QStringLiteral("2024/1/4,") + QString(20001, u'名') + QStringLiteral(",10,確定"),
         QStringLiteral("3行目（2件目）の列「広告名」の値が 20001 文字あり、長すぎます（2000 文字まで）。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempProgramFolder home;
        auto store = home.OpenStore();
        const ServiceReportFile file =
            Lines({QStringLiteral("日付,広告名,報酬,状態"), QStringLiteral("2024/1/3,A,1000,確定"), c.badLine,
                   QStringLiteral("2024/1/5,C,10,確定")});
        // Goes through the recording layer rather than straight to the results, so that the empty
        // log checked below says something about a refused import.
        const ServiceImportOutcome outcome = RecordedServiceImport::Run(
            *store, QStringLiteral("janet"), file, Cp932Mapping(), Recording(ImportLog::WindowOrigin(), Now));
        ASSERT_TRUE(outcome.Message);
        EXPECT_TRUE(outcome.Message->contains(c.said)) << outcome.Message->toStdString();
        EXPECT_TRUE(outcome.Message->contains(QStringLiteral("データは何も変更していません")))
            << outcome.Message->toStdString();
        EXPECT_EQ(Rows(*store, QStringLiteral("janet")), QString());
        // A refused file must stay unknown, or the user would be told that it had already been
        // imported when trying again after correcting it.
        EXPECT_FALSE(ServiceResultImport::ImportedBefore(*store, QStringLiteral("janet"), file));
        EXPECT_TRUE(ImportLog(*store).All().isEmpty());
        QSqlQuery sums = store->Run(QStringLiteral("SELECT COUNT(*) FROM TServiceMonthSum"));
        ASSERT_TRUE(sums.next());
        EXPECT_EQ(sums.value(0).toInt(), 0);
    }

    TempProgramFolder home;
    auto store = home.OpenStore();
    // The header has 状態 but the mapping asks for ステータス. The file has no records at all, so the
    // refusal can only come from comparing the mapping with the header.
    ServiceMapping noSuchColumn = Cp932Mapping();
    noSuchColumn.StatusColumn = QStringLiteral("ステータス");
    const ServiceImportOutcome refused = ServiceResultImport::Run(
        *store, QStringLiteral("janet"), Lines({QStringLiteral("日付,広告名,報酬,状態")}), noSuchColumn, Now);
    EXPECT_EQ(refused.Message, QStringLiteral("状態の列「ステータス」がファイルにありません。"));
    EXPECT_EQ(refused.Added, 0);
}

// Each import goes into the import log and the same undo takes the newest back first: an update
// gets its old values again, an added row goes, and the file is no longer known as imported.
TEST(ServiceImport, EachImportIsLoggedAndUndoneNewestFirst) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    const ServiceReportFile first = Fixture("utf8_bom_yen.csv");
    ASSERT_FALSE(RecordedServiceImport::Run(*store, QStringLiteral("valuecom"), first, Utf8Mapping(),
                                            Recording(ImportLog::WindowOrigin(), Now))
                     .Message);
    const QString afterFirst = Rows(*store, QStringLiteral("valuecom"));
    // Picks month, reward sum and count, which are columns 0, 4 and 5. Sorting by the first four
    // columns keeps the order stable, so the lists from before and after an undo can be compared
    // directly.
    const auto sums = [&store] {
        QSqlQuery query = store->Run(QStringLiteral("SELECT * FROM TServiceMonthSum ORDER BY 1, 2, 3, 4"));
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString() + u'|' + query.value(4).toString() + u'|' +
                        query.value(5).toString();
        return rows;
    };
    const QStringList sumsAfterFirst = sums();
    // The same results again, one of them changed by the service and one new.
    QByteArray bytes = FileBytes(QStringLiteral(PERUKION_TEST_DATA "/services/utf8_bom_yen.csv"));
    // The appended record should end the way the sample's own lines do, whichever line ending the
    // file was stored with.
    const QByteArray ending = bytes.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    // The status belongs to the search text because the same reward also occurs in a rejected
    // record. Only the confirmed one may change.
    bytes.replace(QStringLiteral("\"¥1,234\",承認").toUtf8(), QStringLiteral("\"¥1,234\",否認").toUtf8());
    bytes += QStringLiteral("R-1005,2024/02/20 09:30:00,電子書籍,\"¥2,000\",¥200,承認").toUtf8() + ending;
    const ServiceReportFile second = ServiceReportFile::FromBytes(bytes, QStringLiteral("second.csv"));
    ASSERT_FALSE(second.Message);
    const ServiceImportOutcome again =
        RecordedServiceImport::Run(*store, QStringLiteral("valuecom"), second, Utf8Mapping(),
                                   Recording(ImportLog::ImportCommandOrigin(), Now.addDays(1)));
    ASSERT_FALSE(again.Message);
    ASSERT_EQ(again.Added, 1);
    // Also proves that the replacement above found its text: had it matched nothing, no stored
    // result would differ and this count would be 0.
    ASSERT_EQ(again.Updated, 1);

    // The list starts with the newest entry, so index 0 is second.csv although it was imported
    // last.
    const QList<ImportLog::Entry> log = ImportLog(*store).All();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].Service, QStringLiteral("valuecom"));
    // Both times of the row come from the clock the import was given.
    EXPECT_EQ(log[0].StartedAt, QStringLiteral("2024/03/02 09:30:00"));
    EXPECT_EQ(log[0].EndedAt, QStringLiteral("2024/03/02 09:30:00"));
    EXPECT_EQ(log[0].Origin, ImportLog::ImportCommandOrigin());
    EXPECT_EQ(log[0].FileName, QStringLiteral("second.csv"));
    EXPECT_EQ(log[0].ActionsAdded, again.Added);
    EXPECT_TRUE(log[0].Undoable);
    // Not an A8 report: the A8 checks of the next report ignore it.
    EXPECT_TRUE(ImportLog(*store).NewestReportDate().isEmpty());

    ImportUndo undo(*store, home.Path());
    ImportUndo::Result refusal;
    // Next chooses the entry to undo and Run carries it out. The caller cannot pick an older
    // import, which matters because the second import's old values are only right on top of the
    // first.
    std::optional<ImportLog::Entry> next = undo.Next(refusal);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Id, log[0].Id);
    EXPECT_TRUE(ImportUndo::Question(*next).startsWith(QStringLiteral(
        "2024/03/02 09:30 に読み込んだバリューコマースの成果ファイル「second.csv」を取り消しますか？")))
        << ImportUndo::Question(*next).toStdString();
    ImportUndo::Result done = undo.Run(*next);
    EXPECT_EQ(done.Kind, ImportUndo::Outcome::Undone) << done.Message.toStdString();
    // Comparing with the snapshot covers both halves of the undo: the changed result is confirmed
    // again and R-1005 is gone.
    EXPECT_EQ(Rows(*store, QStringLiteral("valuecom")), afterFirst);
    EXPECT_EQ(sums(), sumsAfterFirst);
    EXPECT_FALSE(ServiceResultImport::ImportedBefore(*store, QStringLiteral("valuecom"), second));

    // With the second import undone, the first one is now the newest left and may be taken back.
    next = undo.Next(refusal);
    ASSERT_TRUE(next);
    done = undo.Run(*next);
    EXPECT_EQ(done.Kind, ImportUndo::Outcome::Undone) << done.Message.toStdString();
    EXPECT_EQ(Rows(*store, QStringLiteral("valuecom")), QString());
    EXPECT_TRUE(sums().isEmpty());
    EXPECT_FALSE(ServiceResultImport::ImportedBefore(*store, QStringLiteral("valuecom"), first));
    // Nothing is left to undo, so no entry is returned.
    EXPECT_FALSE(undo.Next(refusal));
}

// The window's and the tool's policies over what the store knows of the file, through the import
// job's steps: a refused or declined import writes nothing, the mapping the window saves included.
TEST(ServiceImport, EachCallersPolicyDecidesAboutAFileImportedBefore) {
    using Outcome = ReportImportJob::Outcome;
    const QString file = QStringLiteral(PERUKION_TEST_DATA "/services/cp932_status.csv");
    // Stands outside the loop because the policy makers below capture it by reference, so its
    // recorded messages carry over from one caller to the next.
    RecordingDialogs dialogs;
    struct Caller {
        std::string Name;
        // A function instead of a ready policy, because every import gets a fresh one, and making
        // it also sets the answer for the caller that says No.
        std::function<ImportPolicy::Policy()> Make;
        OtherServiceImport::Mapping Use;
        QString Origin;
        Outcome Again; // the same file a second time
    };
    const std::vector<Caller> callers{
        {"window, Yes", [&] { return ImportPolicy::AskEach(dialogs, QStringLiteral("他サービスの取込み")); },
         OtherServiceImport::Mapping::SaveForNextTime, ImportLog::WindowOrigin(), Outcome::Imported},
        {"window, No",
         [&] {
             // Assigned, not appended: the policy is made three times but asks only on the last
             // import, so the earlier unused answers must not pile up.
             dialogs.MessageAnswers = {UserDialogs::Answer::No};
             return ImportPolicy::AskEach(dialogs, QStringLiteral("他サービスの取込み"));
         },
         OtherServiceImport::Mapping::SaveForNextTime, ImportLog::WindowOrigin(), Outcome::Declined},
        {"import-other", [] { return ImportPolicy::RefuseUnlessForced(false); },
         OtherServiceImport::Mapping::AsSaved, ImportLog::ImportCommandOrigin(), Outcome::Refused},
        {"import-other --force", [] { return ImportPolicy::RefuseUnlessForced(true); },
         OtherServiceImport::Mapping::AsSaved, ImportLog::ImportCommandOrigin(), Outcome::Imported},
    };
    for (const Caller& caller : callers) {
        SCOPED_TRACE(caller.Name);
        TempProgramFolder home;
        auto store = home.OpenStore();
        QDateTime now = Now;
        // This clock captures by reference, unlike the one of the helper above, so changing now
        // below moves the time for the session that is already open.
        OtherServiceImport session(*store, caller.Origin, 31, [&now] { return now; });
        ASSERT_FALSE(session.Load(file));
        // A caller that uses the mapping as saved never stores one itself, so it has to be in
        // place beforehand. The window's mode saves its mapping during the import.
        if (caller.Use == OtherServiceImport::Mapping::AsSaved)
            ServiceMappingStore::Save(*store, QStringLiteral("janet"), session.File().HeaderLine,
                                      Cp932Mapping(), Now);

        // A mapping that cannot read the file: nothing is written, not even the mapping.
        ServiceMapping wrong = Cp932Mapping();
        wrong.NameColumn = QStringLiteral("名前");
        // Taken after the mapping above was saved, so the comparison covers only what the import
        // itself writes.
        QString before = ReportSamples::Dump(*store);
        const OtherServiceImport::Result refused =
            session.Import(QStringLiteral("janet"), wrong, caller.Make(), caller.Use);
        EXPECT_EQ(refused.Kind, Outcome::Refused);
        // The first 名前 names the role of the column, the second is the column title that was
        // looked for.
        EXPECT_EQ(refused.Message, QStringLiteral("名前の列「名前」がファイルにありません。"));
        EXPECT_EQ(ReportSamples::Dump(*store), before);

        // Drops the question recorded for the previous caller, so that the counts below belong to
        // this one.
        dialogs.Messages.clear();
        const OtherServiceImport::Result first =
            session.Import(QStringLiteral("janet"), Cp932Mapping(), caller.Make(), caller.Use);
        ASSERT_EQ(first.Kind, Outcome::Imported) << first.Message.toStdString();
        EXPECT_EQ(first.Added, 5);
        // A file the store does not know yet is imported without a question, whatever the policy.
        EXPECT_TRUE(dialogs.Messages.isEmpty());
        EXPECT_EQ(ImportLog(*store).All().value(0).Origin, caller.Origin);

        // The clock now reads 10:30, yet the question below must say 09:30: it shows when the file
        // was first imported, not the current time.
        now = Now.addSecs(3600);
        before = ReportSamples::Dump(*store);
        const OtherServiceImport::Result again =
            session.Import(QStringLiteral("janet"), Cp932Mapping(), caller.Make(), caller.Use);
        EXPECT_EQ(again.Kind, caller.Again) << again.Message.toStdString();
        // Decided by the start of the caller's name, so a new caller that asks through dialogs
        // needs a name beginning with "window".
        const bool asked = caller.Name.starts_with("window");
        ASSERT_EQ(dialogs.Messages.size(), asked ? 1 : 0);
        const QString question =
            QStringLiteral("このファイルは 2024/03/01 09:30 に読み込み済みです。もう一度読み込みますか？");
        if (asked) {
            EXPECT_EQ(dialogs.Messages.at(0).Text, question);
            EXPECT_EQ(dialogs.Messages.at(0).Title, QStringLiteral("他サービスの取込み"));
        }
        // The command line cannot ask, so its refusal repeats the question's text and adds how to
        // go ahead.
        if (again.Kind == Outcome::Refused) {
            EXPECT_EQ(again.Message,
                      question + QStringLiteral("\r\n読み込むには --force を付けてください。"));
        }
        if (again.Kind == Outcome::Imported) {
            EXPECT_EQ(again.Unchanged, 5);
            // A repeat that leaves all five rows unchanged still gets its own log entry.
            EXPECT_EQ(ImportLog(*store).All().size(), 2);
        } else {
            EXPECT_EQ(ReportSamples::Dump(*store), before);
        }
    }
}

// A mapping is found by service and header line together. The same header under another service
// finds nothing, and neither does another header under the same service.
TEST(ServiceMappingStore, AMappingIsFoundAgainForTheSameHeaderOnly) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    const ServiceReportFile utf8 = Fixture("utf8_bom_yen.csv");
    ServiceMappingStore::Save(*store, QStringLiteral("valuecom"), utf8.HeaderLine, Utf8Mapping(), Now);
    EXPECT_EQ(ServiceMappingStore::Find(*store, QStringLiteral("valuecom"), utf8.HeaderLine), Utf8Mapping());
    EXPECT_FALSE(ServiceMappingStore::Find(*store, QStringLiteral("janet"), utf8.HeaderLine));
    EXPECT_FALSE(ServiceMappingStore::Find(*store, QStringLiteral("valuecom"),
                                           Fixture("cp932_status.csv").HeaderLine));
    // Saving again replaces the mapping.
    ServiceMapping changed = Utf8Mapping();
    changed.SalesColumn.clear();
    ServiceMappingStore::Save(*store, QStringLiteral("valuecom"), utf8.HeaderLine, changed, Now);
    EXPECT_EQ(ServiceMappingStore::Find(*store, QStringLiteral("valuecom"), utf8.HeaderLine), changed);
}

// Amounts are chosen so that each sum differs if a rejected result, a superseded report or a
// dollar amount slips into it.
TEST(AllServicesView, SumsEveryServicePerMonthAndYearAndLeavesA8sViewsAlone) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    // A8: an older several-months period, December 2023 and January 2024 with two reports each.
    for (const auto& [ymid, name] : {std::pair{"202311", "2023年11月以前"}, std::pair{"202312", "2023年12月"},
                                     std::pair{"202401", "2024年01月"}})
        StoreRows::Add(*store, StoreRows::Period{QString::fromLatin1(ymid), QString::fromUtf8(name)});
    for (const auto& [ymid, reward] :
         {std::pair{"202311", 7000}, std::pair{"202312", 3000}, std::pair{"202401", 4000}})
        StoreRows::Add(*store, StoreRows::Reward{.YMID = QString::fromLatin1(ymid),
                                                 .ProID = QStringLiteral("p1"),
                                                 .Amount = reward});
    // January has two reports, 100 pending on the 10th and 250 on the 31st. The table must show
    // 250, since a later report replaces the earlier one and 350 would count it twice.
    for (const auto& [date, pending] :
         {std::pair{"2023/12/30", 900}, std::pair{"2024/01/10", 100}, std::pair{"2024/01/31", 250}})
        StoreRows::Add(*store, StoreRows::Day{.ProID = QStringLiteral("p1"),
                                              .ActDate = QString::fromLatin1(date),
                                              .MikakuteiUri = pending});
    // Has to be taken before the services are imported, as it is the state that their results must
    // leave unchanged.
    const QString a8Before = ReportGridTsv::Write(ReportViews::BuildMonthTotalsView(*store));

    ServiceResultImport::Run(*store, QStringLiteral("janet"), Fixture("cp932_status.csv"), Cp932Mapping(),
                             Now);
    ServiceResultImport::Run(*store, QStringLiteral("valuecom"), Fixture("utf8_bom_yen.csv"), Utf8Mapping(),
                             Now);
    ServiceResultImport::Run(*store, QStringLiteral("amazonecom"), Fixture("utf16_tab_usd.tsv"),
                             DollarMapping(), Now);
    EXPECT_EQ(ReportGridTsv::Write(ReportViews::BuildMonthTotalsView(*store)), a8Before);

    const AllServicesTable table = AllServicesView::Build(*store, false);
    const ReportGrid& grid = table.Grid;
    QStringList header;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        header << grid.Text(0, c);
    EXPECT_EQ(header.join(u'|'),
              QStringLiteral("年月|A8ネット 確定|A8ネット 未確定|JAネット 確定|JAネット 未確定|"
                             "バリューコマース 確定|バリューコマース 未確定|Amazon.com 確定(USD)|"
                             "Amazon.com 未確定(USD)|確定合計|未確定合計|合計|確定合計(USD)|"
                             "未確定合計(USD)|合計(USD)"));
    QStringList rows;
    for (int r = 1; r < grid.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            cells << grid.Text(r, c);
        rows << cells.join(u'|');
    }
    // Sums by hand from the fixtures: January 2024 is A8 4,000 (pending 250 of its newest report),
    // JA 1,000 + 1,000 - 300 (pending 2,500), ValueCommerce 1,234 (pending 500), Amazon $12.34 + $0.99.
    const QStringList expected = {
        QStringLiteral(
            "2024年 合計|4,000|250|1,700|2,500|1,234|700|13.33|0.00|6,934|3,450|10,384|13.33|0.00|13.33"),
        QStringLiteral("2024年02月|0|0|0|0|0|200|0.00|0.00|0|200|200|0.00|0.00|0.00"),
        QStringLiteral(
            "2024年01月|4,000|250|1,700|2,500|1,234|500|13.33|0.00|6,934|3,250|10,184|13.33|0.00|13.33"),
        QStringLiteral("2023年 合計|3,000|900|1,000|0|0|0|0.00|0.00|4,000|900|4,900|0.00|0.00|0.00"),
        QStringLiteral("2023年12月|3,000|900|1,000|0|0|0|0.00|0.00|4,000|900|4,900|0.00|0.00|0.00"),
        QStringLiteral("2023年11月以前（複数月）|7,000|0|0|0|0|0|0.00|0.00|7,000|0|7,000|0.00|0.00|0.00"),
    };
    EXPECT_EQ(rows, expected);
    // Column 9 is the confirmed yen total, read here as a number and not as the formatted text
    // 6,934.
    EXPECT_EQ(grid.Whole(1, 9), 6934);
    // One entry per grid row, the header included. It is empty for the header and for the
    // several-months row, four digits for a year and six for a month.
    EXPECT_EQ(table.RowPeriods, (std::vector<QString>{"", "2024", "202402", "202401", "2023", "202312", ""}));
    EXPECT_EQ(table.ColumnServices.at(3), QStringLiteral("janet"));

    const ReportGrid years = AllServicesView::Build(*store, true).Grid;
    // The header, 2024, 2023 and the several-months period, which keeps its own row even when only
    // years are shown.
    ASSERT_EQ(years.RowCount(), 4);
    EXPECT_EQ(years.Text(1, 0), QStringLiteral("2024年 合計"));
    EXPECT_EQ(years.Text(3, 11), QStringLiteral("7,000"));

    const ReportGrid month = AllServicesView::BuildServiceMonth(
        *store, QStringLiteral("amazonecom"), QStringLiteral("202401"), ReportViews::DesignGridWidth);
    // The header and the two January results. The cable returned in February belongs to another
    // month.
    ASSERT_EQ(month.RowCount(), 3);
    EXPECT_EQ(month.Text(1, 1), QStringLiteral("Kindle Paperwhite"));
    // The stored 1234 cents appear as 12.34.
    EXPECT_EQ(month.Text(1, 3), QStringLiteral("12.34"));
}
