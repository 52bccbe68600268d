#pragma once
// A PDF as poppler's tools read it: pages with their size and the words on
// them with their boxes (points, from the page's top left), and the images.

#include <string>
#include <vector>

#include <QString>

namespace korva::reports::test {

struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};

struct PdfPage {
    double width = 0, height = 0;  // points
    std::vector<PdfWord> words;

    bool landscape() const { return width > height; }
    // The first word equal to TEXT; null when absent.
    const PdfWord* find(const QString& text) const;
    // Words whose left edge lies within [from, to) points, in reading order.
    QString textBetween(double from, double to) const;
    QString text() const;
};

std::vector<PdfPage> readPdf(const std::string& path);
// Number of images the file holds (pdfimages -list).
int pdfImageCount(const std::string& path);

// Report units (96 per inch) as PDF points (72 per inch).
inline double pt(double units) { return units * 72.0 / 96.0; }

}  // namespace korva::reports::test
