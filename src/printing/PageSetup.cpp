/*
 * Maps the list positions chosen in the preview to a paper size and an orientation, applies them
 * to a printer and reads back the area it can print on. SetUpPage runs the whole path: ApplyPaper
 * first, then ReadFrame, whose rectangles depend on the paper just set, then the measuring. An
 * index outside the lists gives nullopt in the lookups, and their callers stop there.
 */
#include "printing/PageSetup.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace {

// The sides are those of the upright sheet; landscape is made by swapping them or by the printer's
// orientation.
struct Paper {
    QPageSize::PageSizeId Id;
    double WidthMillimetres;
    double HeightMillimetres;
};

// The cases follow the order of SizeItems, so a size added to one must be added to the other at
// the same position.
std::optional<Paper> PaperFor(int sizeIndex) {
    switch (sizeIndex) {
    case 0:
        return Paper{QPageSize::A4, 210, 297};
    case 1:
        return Paper{QPageSize::JisB5, 182, 257};
    default:
        return std::nullopt;
    }
}

// Tied in the same way to the order of OrientationItems.
std::optional<QPageLayout::Orientation> OrientationFor(int orientationIndex) {
    switch (orientationIndex) {
    case 0:
        return QPageLayout::Portrait;
    case 1:
        return QPageLayout::Landscape;
    default:
        return std::nullopt;
    }
}

} // namespace

namespace PageSetup {

QStringList SizeItems() {
    return {QStringLiteral("A4用紙"), QStringLiteral("B5用紙")};
}

QStringList OrientationItems() {
    return {QStringLiteral("縦向き"), QStringLiteral("横向き")};
}

QStringList FontItems() {
    return {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ 明朝"),
            QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS UI Gothic")};
}

std::optional<QSizeF> SheetSize(int sizeIndex, int orientationIndex) {
    const auto paper = PaperFor(sizeIndex);
    const auto orientation = OrientationFor(orientationIndex);
    if (!paper || !orientation)
        return std::nullopt;
    // A4 gives 210 × 56.7 = 11907 by 297 × 56.7 = 16839.9 twips; landscape swaps the two.
    const QSizeF portrait(paper->WidthMillimetres * 56.7, paper->HeightMillimetres * 56.7);
    return *orientation == QPageLayout::Portrait ? portrait : portrait.transposed();
}

bool ApplyPaper(QPrinter& printer, int sizeIndex, int orientationIndex) {
    const auto paper = PaperFor(sizeIndex);
    const auto orientation = OrientationFor(orientationIndex);
    // Both are checked before the first setter, so a bad index cannot leave the printer half
    // changed.
    if (!paper || !orientation)
        return false;
    // The orientation first: a printer reports its printable margins for the oriented sheet.
    printer.setPageOrientation(*orientation);
    printer.setPageSize(QPageSize(paper->Id));
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        // Drawing starts where the device can first put ink, not at a margin of our own.
        const QPageLayout layout = printer.pageLayout();
        // The minimum margins are expressed in the layout's own units, so those units are passed
        // along with them.
        printer.setPageMargins(layout.minimumMargins(), layout.units());
    }
    return true;
}

PageFrame ReadFrame(const QPrinter& printer) {
    return PageFrame{printer.paperRect(QPrinter::DevicePixel), printer.pageRect(QPrinter::DevicePixel),
                     static_cast<double>(printer.logicalDpiX()), static_cast<double>(printer.logicalDpiY())};
}

// The full rectangle is the whole sheet and the paint rectangle the part inside the margins; one
// resolution serves both axes.
PageFrame ReadFrame(const QPageLayout& layout, int resolution) {
    return PageFrame{QRectF(layout.fullRectPixels(resolution)), QRectF(layout.paintRectPixels(resolution)),
                     static_cast<double>(resolution), static_cast<double>(resolution)};
}

std::optional<PageGeometry> SetUpPage(QPrinter& printer, const PageChoices& choices, int dataRows) {
    if (!ApplyPaper(printer, choices.SizeIndex, choices.OrientationIndex))
        return std::nullopt;
    return PageGeometry::Measure(ReadFrame(printer), dataRows);
}

} // namespace PageSetup
