#pragma once
// The layout pass: where each page's rows begin and end, found one page at a
// time from the rows read forward. A page is two row numbers; nothing painted
// is kept, so a report of any length costs a few bytes per page.

#include <cstddef>
#include <vector>

#include <QFont>

#include "korva/report/report.h"

namespace korva::report {

struct PageSpan {
    std::size_t first = 0;  // first detail row on the page
    std::size_t end = 0;    // one past the last
};

class Layout {
public:
    explicit Layout(Report& report);

    // Lays out the next page; false when there is none (the report is done).
    bool step();
    bool done() const { return done_; }
    void runToEnd() {
        while (step()) {}
    }
    const std::vector<PageSpan>& pages() const { return pages_; }
    std::size_t rowsLaidOut() const { return next_; }

    // Whether page INDEX (from 0) prints the page header and footer.
    bool printsHeader(std::size_t index) const { return index > 0 || report_.headerOnFirstPage; }
    bool printsFooter(std::size_t index) const;

    // The detail band's height for ROW: its own, or more where a memo's text
    // needs more lines.
    double detailHeight(std::size_t row);

private:
    double spaceFor(std::size_t pageIndex) const;

    Report& report_;
    std::vector<PageSpan> pages_;
    std::size_t next_ = 0;
    bool done_ = false;
};

// The Qt font for FONT on a device of DPI dots per inch whose painter is
// scaled to report units (DPI / 96).
QFont qtFont(const Font& font, double dpi);

// Height in units of TEXT wrapped in WIDTH units with FONT.
double wrappedHeight(const Font& font, double width, const QString& text);
// Width in units of TEXT on one line.
double textWidth(const Font& font, const QString& text);

}  // namespace korva::report
