#pragma once
// Painting a laid-out page, and the three outputs: PDF file, CSV file and
// printer. Every output lays out and paints page by page: only the page being
// painted exists at any moment.

#include <cstddef>
#include <functional>

#include <QString>

#include "korva/report/layout.h"

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace korva::report {

// Paints page INDEX of LAYOUT with the painter at the page's top left, in
// device coordinates; the painter's state is restored afterwards.
void paintPage(QPainter& painter, Report& report, Layout& layout, std::size_t index);

// Called after each page with the number of pages done; false cancels.
using Progress = std::function<bool(std::size_t pagesDone)>;

// Generates the report into DEVICE (its page layout set from the report).
// Returns false when cancelled.
bool render(Report& report, QPagedPaintDevice& device, const Progress& progress = {});

// The report as a PDF file, fonts embedded. Throws std::runtime_error with a
// message for the user when the file cannot be written. False when cancelled.
bool writePdf(Report& report, const QString& path, const Progress& progress = {});

// The detail rows as a CSV file for spreadsheets: UTF-8 with a byte-order
// mark, ';' between fields, CR LF after each line; the first line holds the
// column titles (the column header's labels above the detail's fields).
void writeCsv(Report& report, const QString& path);

// The printer seam. A print shows the print dialog, where the user picks the
// printer or cancels; a responder, when installed, answers instead (it may
// point the printer at a PDF file) and returns whether to print. With a
// print-to file set, every print goes to that PDF file, no dialog shown.
using PrintResponder = std::function<bool(QPrinter& printer)>;
void setPrintResponder(PrintResponder responder);
void setPrintToFile(const QString& pdfPath);  // empty: printers again
QString printToFile();

// Prints the report; false when the user cancelled.
bool printReport(Report& report, QWidget* parent = nullptr);

}  // namespace korva::report
