#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "import/ImportPolicy.h"
#include "import/ImportUndo.h"
#include "import/ReportImportJob.h"
#include "platform/Cp932Text.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace A8ReportFormat;
using ReportSamples::Record;
using Outcome = ReportImportJob::Outcome;

namespace {

const QDateTime Now(QDate(2005, 1, 18), QTime(9, 30));

QString WriteReport(const TempProgramFolder& home, const QString& name, const QByteArray& bytes) {
    const QString path = home.File(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

QString WriteReport(const TempProgramFolder& home, const QString& name, const QList<QStringList>& records) {
    return WriteReport(home, name, *Cp932Text::Encode(ReportSamples::FileText(records)));
}

ReportImportJob::Result Import(StoreDb& store, const TempProgramFolder& home, const QString& path,
                               const QString& date, const ImportPolicy::Policy& policy) {
    ReportImportJob job(store, home.Path(), 31, ImportLog::ImportCommandOrigin(), [] { return Now; });
    const ReportDrop::Result accepted = job.Accept({path});
    EXPECT_EQ(accepted.Kind, ReportDrop::Outcome::Accepted) << accepted.Message.toStdString();
    return job.Import(accepted, date, policy);
}

} // namespace

// The three callers' policies over what the log can say before a report goes in.
TEST(ImportJob, EachCallersPolicyDecidesWhatTheLogSays) {
    const QList<QStringList> first{Record({{RewardThisMonth, QStringLiteral("1000")}})};
    const QList<QStringList> other{Record({{RewardThisMonth, QStringLiteral("1200")}})};
    struct Situation {
        std::string Name;
        const QList<QStringList>* Report;
        QString Date;
        bool ImportedBefore; // the first report on 2005/01/17
        int Questions;       // that the window asks
    };
    const std::vector<Situation> situations{
        {"a new report", &first, QStringLiteral("2005/01/17"), false, 0},
        {"the same file again", &first, QStringLiteral("2005/01/17"), true, 1},
        {"an older report", &other, QStringLiteral("2005/01/16"), true, 1},
        {"another file of the newest date", &other, QStringLiteral("2005/01/17"), true, 0},
    };
    RecordingDialogs dialogs;
    struct Caller {
        std::string Name;
        std::function<ImportPolicy::Policy()> Make;
        std::vector<Outcome> Expected; // per situation
    };
    const std::vector<Caller> callers{
        {"window, Yes",
         [&] { return ImportPolicy::AskEach(dialogs); },
         {Outcome::Imported, Outcome::Imported, Outcome::Imported, Outcome::Imported}},
        {"window, No",
         [&] {
             dialogs.MessageAnswers = {UserDialogs::Answer::No};
             return ImportPolicy::AskEach(dialogs);
         },
         {Outcome::Imported, Outcome::Declined, Outcome::Declined, Outcome::Imported}},
        {"import",
         [] { return ImportPolicy::RefuseUnlessForced(false); },
         {Outcome::Imported, Outcome::Refused, Outcome::Refused, Outcome::Imported}},
        {"import --force",
         [] { return ImportPolicy::RefuseUnlessForced(true); },
         {Outcome::Imported, Outcome::Imported, Outcome::Imported, Outcome::Imported}},
        {"fetch",
         [] { return ImportPolicy::Fetch(false); },
         {Outcome::Imported, Outcome::NothingNew, Outcome::Refused, Outcome::NothingNew}},
        {"fetch --force",
         [] { return ImportPolicy::Fetch(true); },
         {Outcome::Imported, Outcome::NothingNew, Outcome::Imported, Outcome::NothingNew}},
    };
    for (const Caller& caller : callers) {
        for (size_t i = 0; i < situations.size(); ++i) {
            const Situation& situation = situations.at(i);
            SCOPED_TRACE(caller.Name + ", " + situation.Name);
            TempProgramFolder home;
            auto store = home.OpenStore();
            if (situation.ImportedBefore) {
                ASSERT_EQ(Import(*store, home, WriteReport(home, QStringLiteral("first.csv"), first),
                                 QStringLiteral("2005/01/17"), ImportPolicy::RefuseUnlessForced(false))
                              .Kind,
                          Outcome::Imported);
            }
            const QString before = ReportSamples::Dump(*store);
            dialogs.Messages.clear();
            const ReportImportJob::Result result =
                Import(*store, home, WriteReport(home, QStringLiteral("report.csv"), *situation.Report),
                       situation.Date, caller.Make());
            EXPECT_EQ(result.Kind, caller.Expected.at(i)) << result.Message.toStdString();
            EXPECT_EQ(result.Message.isEmpty(),
                      result.Kind == Outcome::Imported || result.Kind == Outcome::Declined);
            if (result.Kind != Outcome::Imported) {
                EXPECT_EQ(ReportSamples::Dump(*store), before);
            }
            if (caller.Name.starts_with("window"))
                EXPECT_EQ(dialogs.Messages.size(), situation.Questions > 0 && result.Kind == Outcome::Declined
                                                       ? 1
                                                       : situation.Questions);
            else
                EXPECT_TRUE(dialogs.Messages.isEmpty());
        }
    }
}

// A stress case: 100,000 records, one program each, the one at 99,999 unreadable.
TEST(ImportJob, ABadRecordAt99999Of100000KeepsTheRecordsBeforeItAndTheUndoLeavesTheStoreAsBefore) {
    constexpr int Count = 100000;
    QString text = A8ReportFormat::HeaderText() + QStringLiteral("\r\n");
    text.reserve(Count * 120);
    for (int p = 1; p <= Count; ++p) {
        // Not a plain identifier: such a program has no description file, which would only cost time.
        text += QStringLiteral(
                    "a.%1,広告主,カテゴリ%2,p%3,プログラム%3,u,2005/01/01,,説明,2005/01/02,%4,0,0,1,0,0,0,0,"
                    "0,0.00,契約中\r\n")
                    .arg(p / 3)
                    .arg(p % 40)
                    .arg(p)
                    .arg(p == 99999 ? QStringLiteral("12x") : QString::number(p));
    }
    TempProgramFolder home;
    auto store = home.OpenStore();
    const QString before =
        ReportSamples::Dump(*store, {QStringLiteral("TImportLog"), QStringLiteral("TIdMaster")});
    int told = 0;
    QString lastStatus;
    ReportImportJob job(*store, home.Path(), 31, ImportLog::ImportCommandOrigin(), [] { return Now; });
    const ReportDrop::Result accepted =
        job.Accept({WriteReport(home, QStringLiteral("big.csv"), *Cp932Text::Encode(text))});
    ASSERT_EQ(accepted.Kind, ReportDrop::Outcome::Accepted);
    EXPECT_EQ(accepted.Records, Count);
    const ReportImportJob::Result result =
        job.Import(accepted, QStringLiteral("2005/01/17"), ImportPolicy::RefuseUnlessForced(false),
                   [&](const QString& status) {
                       ++told;
                       lastStatus = status;
                   });
    EXPECT_EQ(result.Kind, Outcome::Stopped);
    EXPECT_EQ(result.Imported, 99998);
    EXPECT_TRUE(
        result.Message.startsWith(QStringLiteral("100000行目（99999件目）のデータを読み込めないため")))
        << result.Message.toStdString();
    EXPECT_TRUE(result.Message.endsWith(QStringLiteral("それより前の 99998 件は読み込まれています。")));
    EXPECT_EQ(told, 99999);
    EXPECT_EQ(lastStatus, QStringLiteral("[99999 / 100000] プログラム99999"));
    EXPECT_EQ(ReportSamples::Query(*store, QStringLiteral("SELECT COUNT(*), MAX(ProID) FROM TProgramMaster "
                                                          "WHERE ProID = 'p99998' OR ProID = 'p99999'")),
              QStringLiteral("1|p99998"));
    EXPECT_EQ(
        ReportSamples::Query(*store, QStringLiteral("SELECT RecordsRead, ProgramsAdded FROM TImportLog")),
        QStringLiteral("100000|99998"));

    ImportUndo undo(*store, home.Path());
    ImportUndo::Result refusal;
    const auto entry = undo.Next(refusal);
    ASSERT_TRUE(entry);
    EXPECT_EQ(undo.Run(*entry).Kind, ImportUndo::Outcome::Undone);
    EXPECT_EQ(ReportSamples::Dump(*store, {QStringLiteral("TImportLog"), QStringLiteral("TIdMaster")}),
              before);
}
