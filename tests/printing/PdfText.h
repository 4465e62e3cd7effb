#pragma once

#include <QStringList>

// The text of each page of a PDF file as poppler's pdftotext reads it back; empty when it fails.
QStringList PdfPageTexts(const QString& path);
