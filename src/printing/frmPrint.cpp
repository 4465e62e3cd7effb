/*
 * Runs the print preview window and sends its pages to a printer or a PDF file. A change in a list
 * or the page bar leads to RedrawPreview, where SetUpPage brings printer, sheet, page count and
 * scroll bars in line with the lists and DrawPreviewPage then records the shown page. Printing
 * goes through SetUpPage too, so paper and preview share one measurement. The open printer, the
 * last geometry and the sheet size are kept between calls, and resizing the window needs only the
 * sheet size.
 */
#include "printing/frmPrint.h"

#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/OutputFilePrompt.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "printing/PageSetup.h"
#include "printing/PreviewCanvas.h"
#include "printing/PreviewScrollRules.h"
#include "printing/PrinterChoice.h"
#include "printing/ReportPageRenderer.h"
#include "printing/ReportPrintJob.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

const QString ListFont = QStringLiteral("ＭＳ Ｐゴシック");
constexpr double LabelPoints = 12;
constexpr double ListPoints = 9.75;
// The canvas draws in twips at 15 twips to a logical pixel, so the page shows at its real size.
constexpr double CanvasDotsPerInch = static_cast<double>(Twips::PerInch) / Twips::PerPixel;

const QString ConfirmTitle = QStringLiteral("印刷の確認");
const QString PrintTitle = QStringLiteral("印刷");
const QString ConfirmTail = QStringLiteral("\r\n\r\n印刷を開始する場合は、【OK】を押してください。");

// The labels of the bar above the page: right-aligned, in the lists' font at 12 points.
QLabel* MakeBarLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& twips) {
    QLabel* label = DesignControls::MakeLabel(parent, name, caption, twips);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(FontSubstitutions::DesignFont(ListFont, LabelPoints));
    return label;
}

// A view without rows has no page: the user is told so instead of being asked to print it.
bool SaidThereIsNothingToPrint(const ReportGrid& grid, UserDialogs& dialogs) {
    // Row 0 holds the headings, so a grid with a single row has no data.
    if (grid.RowCount() > 1)
        return false;
    dialogs.ShowMessage(QStringLiteral("印刷するデータがありません。"), QStringLiteral("印刷"),
                        UserDialogs::Icon::Information);
    return true;
}

} // namespace

frmPrint::frmPrint(const ReportGrid& grid, QString periodItemText, QString dayItemText, PrintColumns columns,
                   PrinterChoice& printers, UserDialogs& dialogs, OutputFileCheck outputs, QWidget* parent)
    : QDialog(parent), Grid(grid), Titles{std::move(periodItemText), std::move(dayItemText)},
      Columns(columns), Printers(printers), Dialogs(dialogs), Outputs(std::move(outputs)) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    setWindowFlags(Qt::Dialog | DesignControls::SizableFrameHints);
    setModal(true);
    // Qt holds back the resize event of a window that is not yet shown, so resizeEvent does not
    // run before CreateControls has made the controls it moves.
    resize(Twips::ToPixels(9660), Twips::ToPixels(7830));
    CreateControls();
    Load();
}

frmPrint::~frmPrint() = default;

// Builds the controls at fixed positions in twips; resizeEvent later fits the container and its
// two scroll bars to the window. The canvas lies in the sheet and the sheet in the container, so
// moving the sheet carries the drawing along and the container clips whatever reaches beyond it.
void frmPrint::CreateControls() {
    cmdUnload = DesignControls::MakeButton(this, QStringLiteral("cmdUnload"), QStringLiteral("閉じる"),
                                           {120, 120, 735, 375});
    cmdPrintAll = DesignControls::MakeButton(this, QStringLiteral("cmdPrintAll"),
                                             QStringLiteral("全てのページを印刷"), {1080, 120, 1935, 375});
    cmdPrint = DesignControls::MakeButton(this, QStringLiteral("cmdPrint"),
                                          QStringLiteral("このページを印刷"), {1080, 600, 1935, 375});

    Label1[0] =
        MakeBarLabel(this, QStringLiteral("Label1_0"), QStringLiteral("用紙サイズ"), {3240, 240, 1215, 255});
    cboSize = DesignControls::MakeList(this, QStringLiteral("cboSize"), {4560, 240, 1215, 315});
    Label1[1] =
        MakeBarLabel(this, QStringLiteral("Label1_1"), QStringLiteral("用紙方向"), {5760, 240, 1095, 255});
    cboMuki = DesignControls::MakeList(this, QStringLiteral("cboMuki"), {6960, 240, 1215, 315});
    Label1[2] =
        MakeBarLabel(this, QStringLiteral("Label1_2"), QStringLiteral("&Font"), {8160, 240, 615, 255});
    cboFont = DesignControls::MakeList(this, QStringLiteral("cboFont"), {8880, 240, 1815, 315});
    Label1[3] = MakeBarLabel(this, QStringLiteral("Label1_3"), QStringLiteral("プリンタ選択"),
                             {3000, 720, 1455, 255});
    cboPrinter = DesignControls::MakeList(this, QStringLiteral("cboPrinter"), {4560, 720, 2175, 300});
    lblPrint = MakeBarLabel(this, QStringLiteral("lblPrint"), QString(), {6840, 720, 1575, 255});
    for (QComboBox* list : {cboSize, cboMuki, cboFont})
        list->setFont(FontSubstitutions::DesignFont(ListFont, ListPoints));

    hscPage = DesignControls::Place(new QScrollBar(Qt::Horizontal, this), QStringLiteral("hscPage"),
                                    {8520, 720, 2175, 255});
    hscPage->setSingleStep(1);
    hscPage->setPageStep(1);

    picContainer =
        DesignControls::Place(new QWidget(this), QStringLiteral("picContainer"), {0, 1080, 7815, 5655});
    // Without tracking, Qt reports mouse moves only while a button is held, and eventFilter would
    // miss plain movement over the container.
    picContainer->setMouseTracking(true);
    picContainer->setFocusPolicy(Qt::ClickFocus);
    picContainer->installEventFilter(this);

    picPaper =
        DesignControls::Place(new QWidget(picContainer), QStringLiteral("picPaper"), {480, 600, 6615, 4695});
    // The sheet takes the palette's base colour and the preview text its text colour, so the two
    // stay readable together in a dark palette. Printed pages use the renderer's default black
    // instead.
    picPaper->setAutoFillBackground(true);
    picPaper->setBackgroundRole(QPalette::Base);
    picPaper->setForegroundRole(QPalette::Text);

    picInner = DesignControls::Place(new PreviewCanvas(picPaper), QStringLiteral("picInner"),
                                     {240, 240, 5775, 3975});

    hscBar = DesignControls::Place(new QScrollBar(Qt::Horizontal, this), QStringLiteral("hscBar"),
                                   {1440, 6960, 1095, 255});
    vscBar = DesignControls::Place(new QScrollBar(Qt::Vertical, this), QStringLiteral("vscBar"),
                                   {8760, 2760, 255, 1695});

    // The buddy makes a label's access key work: the one in "&Font" moves the focus to the font
    // list.
    Label1[0]->setBuddy(cboSize);
    Label1[1]->setBuddy(cboMuki);
    Label1[2]->setBuddy(cboFont);
    Label1[3]->setBuddy(cboPrinter);
    ControlAccess::Name(cboSize, QStringLiteral("用紙サイズ"));
    ControlAccess::Name(cboMuki, QStringLiteral("用紙方向"));
    ControlAccess::Name(cboFont, QStringLiteral("フォント"));
    ControlAccess::Name(cboPrinter, QStringLiteral("プリンタ選択"));
    ControlAccess::Name(hscPage, QStringLiteral("ページの切り替え"));
    ControlAccess::Name(picContainer, QStringLiteral("印刷プレビュー"));
    ControlAccess::Name(picPaper, QStringLiteral("用紙"));
    ControlAccess::Name(picInner, QStringLiteral("ページの内容"));
    ControlAccess::Name(hscBar, QStringLiteral("プレビューの横スクロール"));
    ControlAccess::Name(vscBar, QStringLiteral("プレビューの縦スクロール"));
    ControlAccess::SetTabOrder(this, {cmdUnload, cmdPrintAll, cboSize, cboMuki, cboFont, cmdPrint, cboPrinter,
                                      hscPage, vscBar, hscBar});

    connect(cmdUnload, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrint::PrintShownPage);
    connect(cmdPrintAll, &QPushButton::clicked, this, &frmPrint::PrintAllPages);
    // Scrolling only moves the sheet, so these two bars go to PlaceSheet and cause no new
    // measurement or drawing.
    connect(hscBar, &QScrollBar::valueChanged, this, &frmPrint::PlaceSheet);
    connect(vscBar, &QScrollBar::valueChanged, this, &frmPrint::PlaceSheet);
}

void frmPrint::Load() {
    {
        // The lists are filled quietly; the one drawing at the end shows their first selections.
        const QSignalBlocker sizeBlocker(cboSize), orientationBlocker(cboMuki), fontBlocker(cboFont),
            printerBlocker(cboPrinter);
        cboSize->clear();
        cboSize->addItems(PageSetup::SizeItems());
        cboSize->setCurrentIndex(0);
        cboMuki->clear();
        cboMuki->addItems(PageSetup::OrientationItems());
        cboMuki->setCurrentIndex(0);
        cboFont->clear();
        cboFont->addItems(PageSetup::FontItems());
        cboFont->setCurrentIndex(0);
        cboPrinter->clear();
        const QString current = Printers.Current();
        cboPrinter->addItems(Printers.TargetNames());
        // A current printer missing from the list gives index -1, so nothing is selected.
        // SetUpPage then passes on an empty name and, if that is refused, opens the current
        // printer itself.
        cboPrinter->setCurrentIndex(cboPrinter->findText(current, Qt::MatchExactly));
    }
    for (QComboBox* list : {cboSize, cboMuki, cboFont, cboPrinter})
        connect(list, &QComboBox::currentIndexChanged, this, &frmPrint::RedrawPreview);
    // Connected only after the lists are filled and before the first drawing, so SetUpPage must
    // block this bar's signals when it adjusts the bar.
    connect(hscPage, &QScrollBar::valueChanged, this, &frmPrint::RedrawPreview);

    setWindowState(windowState() | Qt::WindowMaximized);
    RedrawPreview();
}

// Without a selection the name is empty, which makes the renderer refuse to draw any page.
QString frmPrint::ChosenFont() const {
    return cboFont->currentIndex() >= 0 ? cboFont->currentText() : QString();
}

// The page number is read only after SetUpPage, which may have sent the page bar back to 1. When
// the set-up fails, nothing new is drawn.
void frmPrint::RedrawPreview() {
    Dialogs.SetWaitCursor(true);
    if (const auto geometry = SetUpPage())
        DrawPreviewPage(*geometry, hscPage->value());
    Dialogs.SetWaitCursor(false);
}

// Brings everything that depends on the lists up to date and returns the paginated page, or
// nullopt when the paper choice is not accepted. It clears the canvas without drawing on it, so a
// caller has to draw the page afterwards.
std::optional<PageGeometry> frmPrint::SetUpPage() {
    // An open printer is reused while the selected name stays the same. Choose is asked only for a
    // different name or when no printer is open yet, and a refusal leaves the open printer as it
    // is.
    const QString printerName = cboPrinter->currentIndex() >= 0 ? cboPrinter->currentText() : QString();
    // A name that no target has leaves the current printer in use.
    if ((printerName != PrinterName || !Printer) && Printers.Choose(printerName)) {
        Printer = Printers.OpenPrinter(printerName);
        PrinterName = printerName;
    }
    // Reached when no printer has been opened and the selected name was refused. PrinterName then
    // holds the name really in use, which the messages show.
    if (!Printer) {
        PrinterName = Printers.Current();
        Printer = Printers.OpenPrinter(PrinterName);
    }

    const PageChoices choices{cboSize->currentIndex(), cboMuki->currentIndex(), ChosenFont()};
    const auto sheet = PageSetup::SheetSize(choices.SizeIndex, choices.OrientationIndex);
    if (!sheet)
        return std::nullopt;
    // Kept because resizeEvent works out the scroll ranges again without setting up the page.
    SheetTwips = *sheet;
    // An A4 sheet in portrait is 210 × 56.7 = 11907 twips wide, about 794 pixels at 15 twips to a
    // pixel.
    picPaper->setGeometry(0, 0, Twips::ToPixels(qRound(sheet->width())),
                          Twips::ToPixels(qRound(sheet->height())));

    auto geometry = PageSetup::SetUpPage(*Printer, choices, Grid.RowCount() - 1);
    if (!geometry)
        return std::nullopt;
    geometry =
        ReportPageRenderer(Grid, Titles, choices.FontName, Columns).Paginate(*geometry, Grid.RowCount() - 1);
    // PrintAllPages takes its last page from this copy.
    CurrentGeometry = *geometry;
    // Cleared here because DrawPreviewPage leaves early when the page cannot be drawn, and the
    // previous page would otherwise stay on view.
    picInner->Clear();
    // The canvas covers the true printable area, even where the table keeps a wider right margin.
    picInner->setGeometry(Twips::ToPixelRect(geometry->offsetX, geometry->offsetY, geometry->canvasWidth,
                                             geometry->printHeight));
    ApplyViewportRule();
    // Needs the page count after pagination, since wrapped headings and column bands both change
    // it.
    ApplyPageBarRule(geometry->pageCount);
    return geometry;
}

// Records the page as a picture for the canvas to replay. For a page that cannot be drawn it
// returns before touching the label or the canvas.
void frmPrint::DrawPreviewPage(const PageGeometry& geometry, int page) {
    const ReportPageRenderer renderer(Grid, Titles, ChosenFont(), Columns);
    if (!renderer.CanRender(geometry, page))
        return;
    lblPrint->setText(QStringLiteral("%1 / %2ページ").arg(hscPage->value()).arg(geometry.pageCount));
    QPicture drawing;
    QPainter painter(&drawing);
    renderer.RenderPage(painter, QSizeF(CanvasDotsPerInch, CanvasDotsPerInch), geometry, page,
                        picInner->palette().color(QPalette::Text));
    // The painter has to finish recording before the picture is moved away from under it.
    painter.end();
    picInner->SetDrawing(std::move(drawing));
}

void frmPrint::PrintShownPage() {
    if (SaidThereIsNothingToPrint(Grid, Dialogs))
        return;
    if (Dialogs.ShowMessage(QStringLiteral("現在、表示されているページを印刷します。") + ConfirmTail,
                            ConfirmTitle, UserDialogs::Icon::None,
                            UserDialogs::Buttons::OkCancel) != UserDialogs::Answer::Ok)
        return;
    // The shown page is passed by value, so a page bar that SetUpPage resets does not silently
    // switch to another page; PrintPages checks this number against the new count.
    PrintPages(hscPage->value(), hscPage->value());
}

void frmPrint::PrintAllPages() {
    if (SaidThereIsNothingToPrint(Grid, Dialogs))
        return;
    if (Dialogs.ShowMessage(QStringLiteral("すべてのページを印刷します。") + ConfirmTail, ConfirmTitle,
                            UserDialogs::Icon::None,
                            UserDialogs::Buttons::OkCancel) != UserDialogs::Answer::Ok)
        return;
    // The count comes from the last successful set-up. If it is 0, the range 1 to 0 is refused in
    // PrintPages.
    PrintPages(1, CurrentGeometry.pageCount);
}

// Prints the range on the current target. Each way out ends in RedrawPreview, because the
// SetUpPage call at the top has already cleared the canvas.
void frmPrint::PrintPages(int firstPage, int lastPage) {
    const auto geometry = SetUpPage();
    const PageChoices choices{cboSize->currentIndex(), cboMuki->currentIndex(), ChosenFont()};
    const ReportPageRenderer renderer(Grid, Titles, choices.FontName, Columns);
    // Nothing to print asks for no file and starts no document.
    if (!geometry || firstPage > lastPage || !renderer.CanRender(*geometry, firstPage) ||
        !renderer.CanRender(*geometry, lastPage)) {
        RedrawPreview();
        return;
    }
    const ReportPrintJob job(Grid, Titles, choices, Columns);
    if (Printers.CurrentIsPdfFile()) {
        // The wait cursor is left to SavePdf, which first has to ask for a file name.
        SavePdf(job, firstPage, lastPage);
        RedrawPreview();
        return;
    }
    Dialogs.SetWaitCursor(true);
    const ReportPrintJob::Outcome outcome = job.Print(*Printer, firstPage, lastPage);
    Dialogs.SetWaitCursor(false);
    // An empty range was ruled out above and Print never returns Failed, so a job that could not
    // start is the one outcome left to report.
    if (outcome == ReportPrintJob::Outcome::NotStarted)
        Dialogs.ShowMessage(QStringLiteral("「%1」に印刷できませんでした。").arg(PrinterName), PrintTitle,
                            UserDialogs::Icon::Warning);
    RedrawPreview();
}

// Asks for a file and writes the pages to it. A cancelled prompt or a blank name ends it quietly,
// with no file written.
void frmPrint::SavePdf(const ReportPrintJob& job, int firstPage, int lastPage) {
    const auto fileName =
        Dialogs.AskSaveFileName(PrinterChoice::PdfTargetName(), QStringLiteral("PDFファイル (*.pdf)"));
    if (!fileName || fileName->trimmed().isEmpty())
        return;
    // The ending is added only to a name without one: "report" becomes "report.pdf", while
    // "report.v2" already counts as having a suffix and stays as typed.
    QString path = fileName->trimmed();
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // Asked after the ending is added, so that the confirmation concerns the very path that will
    // be written.
    if (!OutputFilePrompt::Confirm(Dialogs, Outputs, path, PrintTitle))
        return;
    Dialogs.SetWaitCursor(true);
    const ReportPrintJob::Outcome outcome = job.SavePdf(*Printer, path, firstPage, lastPage);
    Dialogs.SetWaitCursor(false);
    // These are the two outcomes for which the job sets a message.
    if (outcome == ReportPrintJob::Outcome::NotStarted || outcome == ReportPrintJob::Outcome::Failed)
        Dialogs.ShowMessage(job.Message(), PrintTitle, UserDialogs::Icon::Warning);
}

// Fits both scroll bars to the sheet and the container, compared in twips. A sheet 11907 wide in a
// container 7815 wide gives a range of 0 to 4092 and a page step of 4092 / 3 = 1364. A bar that is
// needed goes back to 0, so a new layout or window size shows the sheet from its top left corner.
void frmPrint::ApplyViewportRule() {
    const auto apply = [](QScrollBar* bar, double sheet, double viewport) {
        const auto rule = PreviewScrollRules::ForViewport(sheet, viewport);
        bar->setSingleStep(1);
        if (!rule.Enabled) {
            bar->setEnabled(false);
            return;
        }
        bar->setRange(0, rule.Maximum);
        bar->setPageStep(rule.LargeStep);
        bar->setValue(0);
        bar->setEnabled(true);
    };
    apply(hscBar, SheetTwips.width(), Twips::FromPixels(picContainer->width()));
    apply(vscBar, SheetTwips.height(), Twips::FromPixels(picContainer->height()));
    // Setting a bar to the value it already has sends no signal, and neither does enabling or
    // disabling it, so the sheet is placed explicitly once both bars are settled.
    PlaceSheet();
}

// The sheet moves against the bars: a value of 1500 twips shifts it 100 pixels to the left or up.
void frmPrint::PlaceSheet() {
    // A sheet that fits needs no scrolling, so a disabled bar's old value does not hide its corner.
    const int left = hscBar->isEnabled() ? -hscBar->value() : 0;
    const int top = vscBar->isEnabled() ? -vscBar->value() : 0;
    picPaper->move(Twips::ToPixels(left), Twips::ToPixels(top));
}

void frmPrint::ApplyPageBarRule(int pageCount) {
    // Read before the range changes, because setRange would clamp the old value. Going from page 7
    // to a report of four pages therefore leads to page 1, not page 4.
    const auto rule = PreviewScrollRules::ForPages(pageCount, hscPage->value());
    // RedrawPreview listens to this bar and is usually the caller here, so an unblocked change
    // would start a second redraw inside the first.
    const QSignalBlocker blocker(hscPage);
    hscPage->setRange(rule.Minimum, rule.Maximum);
    // With one page or none the bar is disabled but still holds 1, so reading its value for
    // drawing or printing stays valid.
    hscPage->setValue(rule.Value);
    hscPage->setEnabled(rule.Enabled);
}

// Gives the container the room right of and below its corner, less the thickness of the scroll
// bars. In a window 1000 pixels wide, with the container at 0 and a bar of 17, it becomes 983
// wide. A size that would turn negative in a very small window is skipped and the old one kept.
void frmPrint::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int innerWidth = width();
    const int innerHeight = height();
    const int containerWidth = innerWidth - picContainer->x() - vscBar->width();
    if (containerWidth >= 0)
        picContainer->resize(containerWidth, picContainer->height());
    const int containerHeight = innerHeight - picContainer->y() - hscBar->height();
    if (containerHeight >= 0)
        picContainer->resize(picContainer->width(), containerHeight);
    // The bars copy the container's length, so they are placed after it has its new size.
    if (innerWidth - vscBar->width() >= 0)
        vscBar->setGeometry(innerWidth - vscBar->width(), picContainer->y(), vscBar->width(),
                            picContainer->height());
    if (innerHeight - hscBar->height() >= 0)
        hscBar->setGeometry(picContainer->x(), innerHeight - hscBar->height(), picContainer->width(),
                            hscBar->height());
    // The visible part has changed, so ranges and steps are worked out again for the same sheet.
    ApplyViewportRule();
}

// Moving the pointer over the container gives it the keyboard focus, taking it from whichever list
// or button had it. The event is still passed on to the base class and is not swallowed here.
bool frmPrint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picContainer && event->type() == QEvent::MouseMove)
        picContainer->setFocus();
    return QDialog::eventFilter(watched, event);
}
