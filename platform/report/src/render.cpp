/*
 * Paints laid-out pages and sends a report to PDF, printer or CSV. PDF and printer share render(),
 * which alternates one layout step with one painted page, while paintPage() also serves callers
 * that hold their own layout. CSV uses no layout and reads the rows straight from the source. The
 * print responder and the print-to file are kept for the whole process and decide where
 * printReport() sends its pages.
 */
#include "korva/report/render.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace korva::report {

namespace {

// The vertical resolution serves both directions. It is 1200 for the PDF writer below.
double deviceDpi(QPainter& p) { return p.device()->logicalDpiY(); }

Qt::Alignment alignmentOf(HAlign a) {
    switch (a) {
        case HAlign::Right: return Qt::AlignRight;
        case HAlign::Center: return Qt::AlignHCenter;
        case HAlign::Left: break;
    }
    return Qt::AlignLeft;
}

QString sysText(const Report& r, const Element& e, std::size_t pageIndex) {
    switch (e.kind) {
        case ElementKind::SysDateTime: return r.printedAt.toString(e.dateFormat);
        // Page indexes start at 0, printed numbers at 1.
        case ElementKind::SysPageNumber: return QString::number(pageIndex + 1);
        default: return e.text;
    }
}

// The element's box in the band: its own, or moved to the band's edge, or as
// wide as its text.
QRectF boxOf(const Element& e, double bandWidth, double textW) {
    double width = e.autoSize ? textW : e.width;
    double left = e.left;
    // Right alignment ends the box at the band's right edge: text 50 wide in a band of 700 starts
    // at 650. Other alignments start at 0.
    if (e.alignToBand) left = e.align == HAlign::Right ? bandWidth - width : 0;
    return QRectF(left, e.top, width, e.height);
}

// Paints the bands of one page. Positions are in report units under a scaled painter; only text
// steps out of that scale, back to the caller's transform.
struct BandPainter {
    QPainter& p;
    Report& r;
    double dpi;
    std::size_t pageIndex;
    QTransform base;  // the caller's, before the scale to report units
    const Font* current = nullptr;

    // Rows repeat the same few fonts: build and set one only when it changes.
    void useFont(const Font& f) {
        if (current && current->family == f.family && current->points == f.points && current->bold == f.bold &&
            current->italic == f.italic)
            return;
        current = &f;
        // Passing 96 leaves the point size unchanged; the device's own resolution turns points
        // into pixels.
        p.setFont(qtFont(f, kUnitsPerInch));
    }

    // ROW is given for the detail band only, so data fields placed in other bands print blank.
    void paint(Band& band, double x, double y, double height, std::optional<std::size_t> row) {
        // The hook runs before the elements are read, so its changes to them show in this band;
        // the height painted was already chosen by the caller.
        if (r.beforeBandPrint) r.beforeBandPrint(band);
        const double width = r.bandWidth();
        if (band.background.isValid()) p.fillRect(QRectF(x, y, width, height), band.background);
        if (band.frameTop) {
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(QPointF(x, y), QPointF(x + width, y));
        }
        // Elements are painted in the order they are held, later ones over earlier ones.
        for (const auto& ep : band.elements()) {
            const Element& e = *ep;
            if (!e.enabled) continue;
            paintElement(e, x, y, width, height, row);
        }
    }

    void paintElement(const Element& e, double x, double y, double bandWidth, double bandHeight,
                      std::optional<std::size_t> row) {
        switch (e.kind) {
            case ElementKind::HLine: {
                // A line without a width also ignores its left and starts at the band's edge.
                const double w = e.width > 0 ? e.width : bandWidth;
                const double left = e.width > 0 ? e.left : 0;
                p.setPen(QPen(Qt::black, e.lineWidth));
                p.drawLine(QPointF(x + left, y + e.top), QPointF(x + left + w, y + e.top));
                return;
            }
            case ElementKind::Image: {
                if (e.image.isNull()) return;
                p.drawImage(QRectF(x + e.left, y + e.top, e.width, e.height), e.image);
                return;
            }
            default: break;
        }
        QString text;
        if (e.kind == ElementKind::DataText || e.kind == ElementKind::Memo) {
            if (row && r.rows) {
                // A field the source does not have gives -1, which QueryRows turns into empty
                // text.
                const int f = r.rows->fieldIndex(e.field);
                text = r.rows->text(*row, f);
            }
        } else {
            text = sysText(r, e, pageIndex);
        }
        // Two units are added to the measured width as slack.
        const double tw = e.autoSize ? textWidth(e.font, text) + 2 : 0;
        QRectF box = boxOf(e, bandWidth, tw).translated(x, y);
        // A memo fills the rest of a stretched band: at top 5 in a band 40 high its box is at
        // least 35.
        if (e.kind == ElementKind::Memo) box.setHeight(std::max(box.height(), bandHeight - e.top));
        // Filled before the test for empty text, so an empty element still shows its background.
        if (!e.transparent) p.fillRect(box, e.background);
        if (text.isEmpty()) return;
        int flags = static_cast<int>(alignmentOf(e.align)) | Qt::AlignTop;
        flags |= e.kind == ElementKind::Memo ? Qt::TextWordWrap : Qt::TextSingleLine;
        // Text is set at its real size in device pixels, as the layout
        // measured it: a scaled-down font would round its metrics.
        const double scale = dpi / kUnitsPerInch;
        // The box is converted by hand because the scale is about to be removed: at 1200 dpi a
        // left of 40 units becomes 500 pixels.
        const QRectF device(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale);
        const QTransform units = p.transform();
        p.setTransform(base);
        useFont(e.font);
        p.setPen(Qt::black);
        if (e.autoSize) {
            // A label as wide as its text: nothing to clip to.
            p.drawText(device, flags | Qt::TextDontClip, text);
        } else {
            // A line too long for its box ends at a whole letter, with an
            // ellipsis, rather than a letter cut in half at the edge.
            if (e.kind != ElementKind::Memo)
                text = QFontMetricsF(p.font(), p.device()).elidedText(text, Qt::ElideRight, device.width());
            // The clip still matters after shortening: it cuts text that is too tall for the box.
            p.setClipRect(device);
            p.drawText(device, flags, text);
            // Without this the next element would be clipped to this one's box.
            p.setClipping(false);
        }
        // Back to report units, which the next element's lines, pictures and backgrounds rely on.
        p.setTransform(units);
    }
};

// Margins are zero because the bands are placed by the report's own margins; leaving them to Qt as
// well would shift the page twice. The size is given as upright and the orientation turns it.
QPageLayout pageLayoutOf(const Report& r) {
    const PageSetup& s = r.page;
    const QPageSize size(QSizeF(s.widthMm, s.heightMm), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

PrintResponder& responder() {
    static PrintResponder r;
    return r;
}
QString& printFile() {
    static QString f;
    return f;
}

}  // namespace

void paintPage(QPainter& p, Report& r, Layout& layout, std::size_t index) {
    // The page must already be laid out; at() throws for an index past the last one.
    const PageSpan span = layout.pages().at(index);
    const double dpi = deviceDpi(p);
    p.save();
    // Taken before the scale is applied, so text keeps any offset the caller set.
    const QTransform base = p.transform();
    p.scale(dpi / kUnitsPerInch, dpi / kUnitsPerInch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    BandPainter bp{p, r, dpi, index, base};
    const PageSetup& s = r.page;
    const double x = mm(s.leftMm);
    double y = mm(s.topMm);
    if (r.pageHeader.enabled && layout.printsHeader(index)) {
        bp.paint(r.pageHeader, x, y, r.pageHeader.height, std::nullopt);
        y += r.pageHeader.height;
    }
    if (r.columnHeader.enabled) {
        bp.paint(r.columnHeader, x, y, r.columnHeader.height, std::nullopt);
        y += r.columnHeader.height;
    }
    for (std::size_t row = span.first; row < span.end; ++row) {
        // The same function that measured the row for the layout gives its height here, so the
        // rows fill the page just as they were counted.
        const double h = layout.detailHeight(row);
        bp.paint(r.detail, x, y, h, row);
        y += h;
    }
    if (r.pageFooter.enabled && layout.printsFooter(index)) {
        // The footer is placed up from the bottom margin, not below the last row: on upright A4
        // with 10 mm margins a footer 20 high starts at about 1065.
        const double fy = s.pageHeight() - mm(s.bottomMm) - r.pageFooter.height;
        bp.paint(r.pageFooter, x, fy, r.pageFooter.height, std::nullopt);
    }
    p.restore();
}

bool render(Report& report, QPagedPaintDevice& device, const Progress& progress) {
    // The page layout is set before the painter starts on the device, so that the first page
    // already has it.
    device.setPageLayout(pageLayoutOf(report));
    report.begin();
    // Created after begin(), whose beforePrint hook may still change bands or page setup.
    Layout layout(report);
    QPainter painter;
    std::size_t done = 0;
    while (layout.step()) {
        // The painter starts with the first page. The device opens with that page ready, so
        // newPage() is called from the second on.
        if (done == 0) {
            if (!painter.begin(&device)) throw std::runtime_error("Não foi possível iniciar a impressão.");
        } else {
            device.newPage();
        }
        paintPage(painter, report, layout, done);
        ++done;
        // Asked after each finished page; stopping closes the output with the pages painted so
        // far.
        if (progress && !progress(done)) {
            painter.end();
            return false;
        }
    }
    if (done == 0)  // a report that prints nothing still makes a valid file
        painter.begin(&device);
    painter.end();
    return true;
}

bool writePdf(Report& report, const QString& path, const Progress& progress) {
    QPdfWriter writer(path);
    // The same resolution at which the layout measures text, so wrapped lines and heights agree
    // with what is painted.
    writer.setResolution(1200);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Korva"));
    const bool finished = render(report, writer, progress);
    if (QFile::exists(path)) return finished;
    throw std::runtime_error("Não foi possível gravar o arquivo " + path.toStdString() + ".");
}

// Takes its columns from the enabled data elements of the detail band, ordered from left to right.
// begin() is not called here, so beforePrint does not run.
void writeCsv(Report& report, const QString& path) {
    struct Column {
        double left;
        QString title;
        int field;
    };
    std::vector<Column> columns;
    for (const auto& e : report.detail.elements()) {
        if (!e->enabled || (e->kind != ElementKind::DataText && e->kind != ElementKind::Memo)) continue;
        // The field's name is the title unless a label stands above it. Lefts may differ by less
        // than half a unit: a label at 100.3 titles a field at 100. With several such labels the
        // last one is used.
        QString title = e->field;
        for (const auto& h : report.columnHeader.elements())
            if (h->enabled && h->kind == ElementKind::Label && std::abs(h->left - e->left) < 0.5) title = h->text;
        const int f = report.rows ? report.rows->fieldIndex(e->field) : -1;
        columns.push_back({e->left, title, f});
    }
    // A stable sort keeps elements with the same left in the order of the band.
    std::stable_sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.left < b.left; });

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Não foi possível gravar o arquivo " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    auto quoted = [](QString v) {
        if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n')) ||
            v.contains(QLatin1Char('\r'))) {
            // Inner quotes are doubled before the outer ones are added, so the outer pair stays
            // single: 5" pipe becomes "5"" pipe".
            v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            v = QLatin1Char('"') + v + QLatin1Char('"');
        }
        return v;
    };
    auto line = [&](const QStringList& cells) {
        QStringList q;
        for (const QString& c : cells) q << quoted(c);
        file.write((q.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8());
    };
    // The mark lets spreadsheet programs recognise the text as UTF-8.
    file.write("\xEF\xBB\xBF");
    QStringList header;
    for (const Column& c : columns) header << c.title;
    line(header);
    if (report.rows) {
        // Each row is asked for before its cells are read, in the forward order that RowSource
        // requires.
        for (std::size_t row = 0; report.rows->rowExists(row); ++row) {
            QStringList cells;
            for (const Column& c : columns) cells << report.rows->text(row, c.field);
            line(cells);
        }
    }
    // Writes are buffered, so a full disk may show only at the flush; error() also catches
    // failures of earlier writes.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw std::runtime_error("Não foi possível gravar o arquivo " + path.toStdString() + ".");
}

// An empty responder brings the print dialog back.
void setPrintResponder(PrintResponder r) { responder() = std::move(r); }
void setPrintToFile(const QString& pdfPath) { printFile() = pdfPath; }
QString printToFile() { return printFile(); }

bool printReport(Report& report, QWidget* parent) {
    // The print-to file comes before responder and dialog. No progress function is passed, so this
    // way cannot be cancelled.
    if (!printFile().isEmpty()) {
        writePdf(report, printFile());
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Puts the origin at the paper's edge instead of the printable area, as the bands add their
    // own margins.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPaperSource(QPrinter::Auto);
    printer.setDocName(report.title);
    // Set here so that the responder or dialog starts from the report's paper; render() sets it
    // again afterwards.
    printer.setPageLayout(pageLayoutOf(report));
    if (responder()) {
        if (!responder()(printer)) return false;
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    return render(report, printer);
}

}  // namespace korva::report
