#pragma once

#include "printing/PageGeometry.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class QPageLayout;
class QPrinter;

// The choices of the preview window's lists, by index as the lists hold them.
struct PageChoices {
    int SizeIndex = 0;        // 0 A4, 1 B5 (JIS)
    int OrientationIndex = 0; // 0 portrait, 1 landscape
    QString FontName;         // empty: no font chosen, nothing is drawn
};

namespace PageSetup {

QStringList SizeItems();
QStringList OrientationItems();
QStringList FontItems();

// The drawn sheet of the preview in twips (millimetres × 56.7); nullopt for an unknown index.
std::optional<QSizeF> SheetSize(int sizeIndex, int orientationIndex);

// Sets paper and orientation on the printer; false, with the printer untouched, for an unknown index.
bool ApplyPaper(QPrinter& printer, int sizeIndex, int orientationIndex);

PageFrame ReadFrame(const QPrinter& printer);
// The frame of a page laid out for a device of the given resolution, as a PDF writer draws it.
PageFrame ReadFrame(const QPageLayout& layout, int resolution);

// Applies the choices to the printer and measures the page for a grid of dataRows data rows.
std::optional<PageGeometry> SetUpPage(QPrinter& printer, const PageChoices& choices, int dataRows);

} // namespace PageSetup
