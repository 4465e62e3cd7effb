/*
 * Builds the program's windows by name over a temporary store, so that tests can go through all of
 * them in one loop. The constructor fills the store, Names lists what can be opened, and Open
 * makes a window from the shared store, settings and dialogs. Callbacks that would lead to another
 * window or to printing do nothing here, so each window stands alone.
 */
#include "TestWindows.h"

#include "adnames/frmA8Add.h"
#include "app/InfoPagePanel.h"
#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "app/frmWait.h"
#include "charts/frmChart.h"
#include "credentials/frmActPass.h"
#include "credentials/frmIDPass.h"
#include "endings/frmEndings.h"
#include "import/frmInport.h"
#include "printing/frmPrint.h"
#include "reports/TotalsViews.h"
#include "reports/frmTotal.h"
#include "services/frmAllServices.h"
#include "services/frmOtherImport.h"
#include "teststore/StoreRows.h"
#include "views/ViewChoice.h"

// Home opens the store in the initializer list, so it has to be declared before Store in the
// class: members are initialized in declaration order. The login row is added in both modes;
// without figures it is the only row added here.
TestWindows::TestWindows(bool withFigures) : Store(Home.OpenStore()) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 10,
                                            QStringLiteral("id")});
    if (!withFigures)
        return;
    // Figures as wide as a year's sales, so that a figure column must grow to them.
    StoreRows::AddWithOwners(*Store, {QStringLiteral("s00001"), QStringLiteral("一の広告")});
    // Both advertisements go in before the rewards and the day, which refer to them by ID. The
    // rows cover two months, and the January reward equals the first figure of 2005/01/17. The
    // day's seven figures shrink from 8 digits to 2, each being the previous one without its first
    // digit, so every column needs its own width.
    StoreRows::AddWithOwners(*Store, {QStringLiteral("s00002"), QStringLiteral("二の広告")});
    StoreRows::Add(*Store,
                   {StoreRows::Period{QStringLiteral("200412"), QStringLiteral("2004年12月")},
                    StoreRows::Period{QStringLiteral("200501"), QStringLiteral("2005年01月")},
                    StoreRows::Reward{{}, QStringLiteral("200501"), QStringLiteral("s00001"), 98765432},
                    StoreRows::Reward{{}, QStringLiteral("200412"), QStringLiteral("s00002"), 1234567},
                    StoreRows::Day{{},
                                   QStringLiteral("s00001"),
                                   QStringLiteral("2005/01/17"),
                                   98765432,
                                   8765432,
                                   765432,
                                   65432,
                                   5432,
                                   432,
                                   32}});
}

// Each name here has a branch in Open. A new window needs both, or a loop over the names gets a
// null pointer. The list is built once and lives as long as the program, so the returned reference
// stays valid.
const QStringList& TestWindows::Names() {
    static const QStringList names{"frmMain",        "frmInport", "frmTotal", "frmIDPass",      "frmActPass",
                                   "frmLogin",       "frmA8Add",  "frmPrint", "frmAllServices", "frmEndings",
                                   "frmOtherImport", "frmChart",  "frmWait"};
    return names;
}

// The caller owns the widget, but it is built on this object's store and dialogs, so keep this
// object alive until the widget is gone.
std::unique_ptr<QWidget> TestWindows::Open(const QString& name) {
    // Stands in for the callbacks that open other windows: a button pressed in a test calls it and
    // nothing appears.
    const auto none = [](QWidget*) {};
    const QString folder = Home.Path();
    const Settings& settings = Home.AppSettings();
    if (name == "frmMain")
        return std::make_unique<frmMain>(WindowContext{*Store, folder, settings, Dialogs, Browsers, Secrets},
                                         frmMain::Openers{none, none, none, none, none, none});
    if (name == "frmInport")
        return std::make_unique<frmInport>(
            WindowContext{*Store, folder, settings, Dialogs, Browsers, Secrets}, none);
    // The longer empty lambda takes the place of printing; the windows below that can print a grid
    // get the same one.
    if (name == "frmTotal")
        return std::make_unique<frmTotal>(
            *Store, folder, Dialogs, [](QWidget*, const ReportGrid&, QString, QString, PrintColumns) {},
            none);
    if (name == "frmIDPass")
        return std::make_unique<frmIDPass>(*Store, Dialogs, Secrets);
    if (name == "frmActPass")
        return std::make_unique<frmActPass>(*Store, Dialogs);
    if (name == "frmLogin")
        return std::make_unique<frmLogin>();
    if (name == "frmA8Add")
        return std::make_unique<frmA8Add>(*Store, folder, Dialogs);
    // This window takes a finished grid, so the month totals are worked out here first. With
    // withFigures false they come from a store with no sales.
    if (name == "frmPrint")
        return std::make_unique<frmPrint>(ReportViews::BuildMonthTotalsView(*Store),
                                          QStringLiteral("月ごとの合計"), QString(), PrintColumns{}, Printers,
                                          Dialogs, OutputFileCheck(folder));
    if (name == "frmAllServices")
        return std::make_unique<frmAllServices>(
            *Store, Dialogs, folder, [](QWidget*, const ReportGrid&, QString, QString, PrintColumns) {},
            none);
    if (name == "frmEndings")
        return std::make_unique<frmEndings>(
            *Store, settings.Endings, Dialogs, folder,
            [](QWidget*, const ReportGrid&, QString, QString, PrintColumns) {});
    if (name == "frmOtherImport")
        return std::make_unique<frmOtherImport>(*Store, Dialogs, folder);
    if (name == "frmChart") {
        // The chart window is built empty and filled by ShowView, so the view is set before it is
        // handed out. The kind of chart is chosen from the same grid that is drawn.
        auto chart = std::make_unique<frmChart>(Dialogs, folder);
        const ReportGrid grid = ReportViews::BuildMonthTotalsView(*Store);
        chart->ShowView(grid, QStringLiteral("月ごとの合計"),
                        ViewChoice::Of(ReportView::Kind::MonthTotals).Chart(grid));
        return chart;
    }
    if (name == "frmWait")
        return std::make_unique<frmWait>();
    // An unknown name, including one in different letter case, ends here, so callers must check
    // for null.
    return nullptr;
}
