/*
 * Fills a store with four known reports and compares views, given as text, with reference files.
 * Import runs the reports through ReportFile and ReportImporter in date order; ExpectMatches
 * returns quietly on a match and otherwise saves the actual text to a file and fails the test. A
 * fatal failure in Import returns from Import alone, so a caller that must stop has to check for
 * it.
 */
#include "reports/GoldenStore.h"

#include "import/ReportFile.h"
#include "import/ReportImporter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace GoldenStore {

void Import(const TempProgramFolder& home) {
    const struct {
        const char* File;
        const char* Date;
    } reports[] = {
        {"report-2004-12-28.csv", "2004/12/28"},
        {"report-2005-01-17.csv", "2005/01/17"},
        {"report-2005-01-18.csv", "2005/01/18"},
        {"report-2005-02-03.csv", "2005/02/03"},
    };
    auto store = home.OpenStore();
    ASSERT_TRUE(store);
    for (const auto& report : reports) {
        const ReportFile::Loaded loaded =
            ReportFile::Load(QStringLiteral(PERUKION_GOLDEN_DIR "/") + report.File);
        ASSERT_FALSE(loaded.Message) << loaded.Message->toStdString();
        const ReportImporter::Result result =
            ReportImporter(*store, home.Path()).Run(QString::fromLatin1(report.Date), loaded.Rows.Records);
        ASSERT_EQ(result.Kind, ReportImporter::Outcome::Completed)
            << report.File << ": " << result.Message.toStdString();
        // A completed import must also have taken in as many records as the file held.
        ASSERT_EQ(result.Imported, loaded.Rows.Records.size()) << report.File;
    }
}

void ExpectMatches(const QString& referenceName, const QString& actual) {
    QFile reference(QStringLiteral(PERUKION_GOLDEN_DIR "/") + referenceName);
    const bool found = reference.open(QIODevice::ReadOnly);
    const QString expected = found ? QString::fromUtf8(reference.readAll()) : QString();
    // An unopened reference leaves expected empty, so found is tested too; otherwise an empty view
    // would pass without a reference.
    if (found && expected == actual)
        return;
    const QString actualFolder = QStringLiteral(PERUKION_GOLDEN_ACTUAL_DIR);
    QDir().mkpath(actualFolder);
    QFile written(actualFolder + u'/' + referenceName);
    if (written.open(QIODevice::WriteOnly))
        written.write(actual.toUtf8());
    if (!found) {
        ADD_FAILURE() << "no reference " << reference.fileName().toStdString() << "; the view as built is in "
                      << written.fileName().toStdString() << " for review";
        return;
    }
    // Comparing as std::string lets gtest print the differing lines.
    EXPECT_EQ(expected.toStdString(), actual.toStdString())
        << referenceName.toStdString() << " differs; the view as built is in "
        << written.fileName().toStdString();
}

} // namespace GoldenStore
