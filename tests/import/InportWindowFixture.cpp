/*
 * Drives the import window the way a user would: mouse clicks, a scripted browser window and Qt
 * drag events. Window() builds the window once, on first use, from the fixture's own members, and
 * the other helpers reach it through that call. Secrets is dereferenced at that moment, so a test
 * that wants another keyring must repoint it before anything calls Window().
 */
#include "InportWindowFixture.h"

#include "import/ReportDropFrame.h"
#include "platform/FittedText.h"
#include "teststore/StoreRows.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

// Home is declared before Store, so the folder exists before the store opens in it and outlives it
// on the way down.
InportWindowTest::InportWindowTest() : Store(Home.OpenStore()) {
    AppSettings.LoginForms[0].PageUrl = QStringLiteral("https://a8.example/login");
    AppSettings.PageSettleMs = 0;
}

frmInport& InportWindowTest::Window() {
    if (!Shown) {
        Shown = std::make_unique<frmInport>(
            WindowContext{*Store, Home.Path(), AppSettings, Dialogs, Browsers, *Secrets},
            [this](QWidget*) { ++LoginTableOpenings; });
        Shown->show();
    }
    return *Shown;
}

void InportWindowTest::StoreCredentials(const QString& loginId, const QString& password) {
    // Only a null QString becomes Null; an empty but non-null one is stored as an empty value.
    const auto stored = [](const QString& value) {
        return value.isNull() ? std::nullopt : std::optional<QString>(value);
    };
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 10,
                                            stored(loginId), stored(password)});
}

std::shared_ptr<ScriptedWindow> InportWindowTest::A8LoginSite() {
    auto site = std::make_shared<ScriptedWindow>();
    site->Login.Fields = {{QStringLiteral("login"), QString()}, {QStringLiteral("passwd"), QString()}};
    site->Login.Text = QStringLiteral("ログイン");
    return site;
}

void InportWindowTest::ServeReportDate(const QString& afterLabel) {
    A8Site->AfterLogin.Text =
        QStringLiteral("ようこそ\nレポート最終更新日：") + afterLabel + QStringLiteral("\nメニュー");
}

void InportWindowTest::ClickOpenA8() {
    if (A8Site)
        Browsers.Windows.push_back(A8Site);
    QTest::mouseClick(Window().cmdOpenA8, Qt::LeftButton);
    // Drops a window the click did not take, so it cannot be served to a later click.
    Browsers.Windows.clear();
}

void InportWindowTest::LogInForTheReportDate() {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    ServeReportDate(QStringLiteral("2005/01/17"));
    ClickOpenA8();
    EXPECT_EQ(Window().ReportDate, QStringLiteral("2005/01/17"));
}

bool InportWindowTest::DragAndDrop(const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(path.contains(u':') ? QUrl(path) : QUrl::fromLocalFile(path));
    data.setUrls(urls);
    QWidget* area = Window().fraDropSpace;
    const QPoint middle = area->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    // Read before the drop, since the drop has to clear the drag-over state again.
    const bool shown = enter.isAccepted() && Window().fraDropSpace->IsDragOver();
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    EXPECT_FALSE(Window().fraDropSpace->IsDragOver());
    return shown;
}

QString InportWindowTest::Fixture(const QString& name) {
    return QStringLiteral(PERUKION_TEST_DATA "/") + name;
}

::testing::AssertionResult InportWindowTest::ShowsPath(const QString& path) {
    const QLabel* label = Window().lblPass;
    const QString shown = FittedText::MiddleElided(path, label->font(), label->maximumWidth());
    if (label->text() != shown)
        return ::testing::AssertionFailure() << "lblPass shows \"" << label->text().toStdString()
                                             << "\", not \"" << shown.toStdString() << "\"";
    // An uncut path must have no tooltip at all.
    const QString tooltip = shown == path ? QString() : path;
    if (label->toolTip() != tooltip)
        return ::testing::AssertionFailure()
               << "lblPass's tooltip is \"" << label->toolTip().toStdString() << "\"";
    return ::testing::AssertionSuccess();
}
