/*
 * Cuts a report's detail rows into pages and measures text for both the cutting and the painting.
 * Each step() appends one span of row numbers, starting where the previous page ended and stopping
 * before the row that would overflow spaceFor(). done_ is set together with the last page, so a
 * page painted right after its step already knows whether it is the last.
 */
#include "korva/report/layout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>

namespace korva::report {

namespace {

// Text is measured at a fine resolution with hinting off, so that what the
// layout finds holds on paper and in PDF alike.
constexpr double kMeasureDpi = 1200.0;

const QImage& measureDevice() {
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // Qt wants dots per metre: 1200 / 0.0254 rounds to 47244.
        const int dpm = static_cast<int>(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// 1200 / 96 = 12.5 measured pixels to one report unit; results are divided by it.
constexpr double kScale = kMeasureDpi / kUnitsPerInch;

}  // namespace

QFont qtFont(const Font& font, double dpi) {
    QFont f(font.family);
    f.setPointSizeF(font.points * kUnitsPerInch / dpi);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double wrappedHeight(const Font& font, double width, const QString& text) {
    const QFontMetricsF m(qtFont(font, kUnitsPerInch), &measureDevice());
    // An empty memo still takes the height of one line.
    if (text.isEmpty()) return m.height() / kScale;
    // The height of 1e9 sets no limit in practice, so only the width makes the text wrap.
    const QRectF r = m.boundingRect(QRectF(0, 0, width * kScale, 1e9), Qt::TextWordWrap | Qt::AlignLeft, text);
    return r.height() / kScale;
}

double textWidth(const Font& font, const QString& text) {
    const QFontMetricsF m(qtFont(font, kUnitsPerInch), &measureDevice());
    return m.horizontalAdvance(text) / kScale;
}

Layout::Layout(Report& report) : report_(report) {}

bool Layout::printsFooter(std::size_t index) const {
    // Before done_ is set no page counts as the last, and the footer prints.
    const bool last = done_ && index + 1 == pages_.size();
    return !last || report_.footerOnLastPage;
}

double Layout::spaceFor(std::size_t pageIndex) const {
    const PageSetup& p = report_.page;
    double space = p.pageHeight() - mm(p.topMm) - mm(p.bottomMm);
    if (report_.pageHeader.enabled && printsHeader(pageIndex)) space -= report_.pageHeader.height;
    if (report_.columnHeader.enabled) space -= report_.columnHeader.height;
    // The footer's room is kept on every page: whether a page is the last
    // is known only after it.
    if (report_.pageFooter.enabled) space -= report_.pageFooter.height;
    return space;
}

double Layout::detailHeight(std::size_t row) {
    double h = report_.detail.height;
    RowSource* rows = report_.rows;
    if (!rows) return h;
    for (const auto& e : report_.detail.elements()) {
        if (!e->enabled || e->kind != ElementKind::Memo) continue;
        const int f = rows->fieldIndex(e->field);
        if (f < 0) continue;
        // A memo at top 2 whose text wraps to 30 needs 33, so a band of 20 grows to 33.
        const double need = e->top + wrappedHeight(e->font, e->width, rows->text(row, f)) + 1;
        h = std::max(h, need);
    }
    return h;
}

bool Layout::step() {
    if (done_) return false;
    RowSource* rows = report_.rows;
    const std::size_t index = pages_.size();
    PageSpan span{next_, next_};
    if (report_.detail.enabled && rows) {
        const double space = spaceFor(index);
        double used = 0;
        while (rows->rowExists(span.end)) {
            const double h = detailHeight(span.end);
            // A row taller than a page stands alone on its page.
            if (used + h > space && span.end > span.first) break;
            used += h;
            ++span.end;
        }
    }
    // Looking one row ahead marks the last page as it is made, not one step later.
    const bool more = rows && report_.detail.enabled && rows->rowExists(span.end);
    // Only the first page may be empty, and only when printIfEmpty allows it.
    if (span.end == span.first && index > 0) {
        done_ = true;
        return false;
    }
    if (span.end == span.first && !report_.printIfEmpty) {
        done_ = true;
        return false;
    }
    pages_.push_back(span);
    next_ = span.end;
    done_ = !more;
    return true;
}

}  // namespace korva::report
