#pragma once

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

// The text of each page of a PDF file as poppler's pdftotext reads it back; empty when it fails.
QStringList PdfPageTexts(const QString& path);

// The document's information as pdfinfo lists it ("Title", "Creator", "Pages"…).
QMap<QString, QString> PdfInfo(const QString& path);

// Every word's box on each page, in points from the page's top left corner, and the page size.
struct PdfPageBoxes {
    QSizeF PageSize;
    QList<QRectF> Words;
    QStringList Texts; // each word's text, as Words has its box
};
QList<PdfPageBoxes> PdfWordBoxes(const QString& path);
