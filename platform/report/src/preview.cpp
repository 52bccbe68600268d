/*
 * Shows a report in a window that can be browsed while its pages are still being laid out. The
 * constructor lays out the first page, then a timer adds more in short slices until the layout
 * ends or is cancelled. Page moves go through goTo(), which clamps the number and repaints with
 * showPage(); updateStatus() brings the buttons, page label and progress bar in line with the
 * layout. Printing and saving run over the report afresh, so they are not limited to the pages the
 * preview has found.
 */
#include "korva/report/preview.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "korva/report/render.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::report {

namespace {

// One responder for the whole process, created on first use and shared by setSaveResponder() and
// askSaveFile().
SaveResponder& saveResponder() {
    static SaveResponder r;
    return r;
}

// Zoom steps multiply rather than add, so one step in and one step out cancel each other, except
// where the limits cut in.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.1, kMaxZoom = 8.0;
// Time given to the layout between two looks at the window's events.
constexpr auto kSlice = std::chrono::milliseconds(40);

// Makes a file name of a report title: "Stock 01/02" becomes "Stock 01_02". Control characters are
// replaced as well.
QString fileNameFor(const QString& title) {
    QString name = title.trimmed();
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (forbidden.contains(c) || c.unicode() < 32) c = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("relatorio") : name;
}

// The window's own texts in the session's language (its title stays
// "Visualização", the report engine's name for it).
QString t(const char* pt, const char* es, const char* en) {
    return korva::widgets::Application::instance().inActiveLanguage(
        {QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)});
}

// Returns no value when the user cancels. A responder's answer is passed on as it is, so save()
// still has to look at the extension.
std::optional<QString> askSaveFile(QWidget* parent, const QString& suggested) {
    if (saveResponder()) return saveResponder()(suggested);
    QFileDialog dialog(parent, t("Salvar como", "Guardar como", "Save as"), QDir::currentPath());
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString pdf = QStringLiteral("PDF (*.pdf)"),
                  csv = t("CSV - planilha (*.csv)", "CSV - planilla (*.csv)", "CSV - spreadsheet (*.csv)");
    dialog.setNameFilters({pdf, csv});
    dialog.selectNameFilter(pdf);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Keeps the default suffix in step with the chosen filter, so a name typed without an
    // extension gets .csv under the CSV filter.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, csv](const QString& f) {
        dialog.setDefaultSuffix(f == csv ? QStringLiteral("csv") : QStringLiteral("pdf"));
    });
    dialog.selectFile(suggested + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

// Setting an empty responder brings the dialog back.
void setSaveResponder(SaveResponder responder) { saveResponder() = std::move(responder); }

// With a print-to file set no window opens: the report is written there at once, as printReport()
// would do.
void previewReport(Report& report, QWidget* owner) {
    if (!printToFile().isEmpty()) {
        writePdf(report, printToFile());
        return;
    }
    auto* window = new PreviewWindow(report, owner);
    // Calls free() on every way out of this function, also when execute() throws.
    struct Free {
        PreviewWindow* w;
        ~Free() { w->free(); }
    } free{window};
    window->execute();
}

// Builds the tool bar, page area and popup menu before the layout starts, because updateStatus()
// at the end touches those widgets. The report is held by reference and must outlive the window.
PreviewWindow::PreviewWindow(Report& report, QWidget* owner) : Form(owner), report_(report), timer_(new QTimer(this)) {
    using korva::widgets::ToolButton;
    setObjectName(QStringLiteral("Visualizacao"));
    setCaption(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1000, 760);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = make<korva::widgets::ToolBar>(nullptr, QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);
    QStyle* s = style();
    // Tool buttons differ only in texts, icon and the method they call, which is passed as a
    // member pointer and bound to this window.
    auto button = [&](const char* name, const QString& caption, const QString& hint, QStyle::StandardPixmap icon,
                      void (PreviewWindow::*slot)()) {
        ToolButton* b = ToolBar1->addButton(QString::fromLatin1(name), caption, hint);
        b->setGlyph(s->standardIcon(icon));
        b->OnClick = [this, slot] { (this->*slot)(); };
        return b;
    };
    B_Primeira = button("B_Primeira", t("Primeira", "Primera", "First"),
                        t("Primeira página (Home)", "Primera página (Home)", "First page (Home)"),
                        QStyle::SP_MediaSkipBackward, &PreviewWindow::firstPage);
    B_Anterior = button("B_Anterior", t("Anterior", "Anterior", "Previous"),
                        t("Página anterior (PgUp)", "Página anterior (PgUp)", "Previous page (PgUp)"),
                        QStyle::SP_MediaSeekBackward, &PreviewWindow::priorPage);
    B_Proxima = button("B_Proxima", t("Próxima", "Siguiente", "Next"),
                       t("Próxima página (PgDn)", "Página siguiente (PgDn)", "Next page (PgDn)"),
                       QStyle::SP_MediaSeekForward, &PreviewWindow::nextPage);
    B_Ultima = button("B_Ultima", t("Última", "Última", "Last"),
                      t("Última página (End)", "Última página (End)", "Last page (End)"), QStyle::SP_MediaSkipForward,
                      &PreviewWindow::lastPage);
    ToolBar1->addSeparator(QStringLiteral("Separador1"), 8);
    B_ZoomMais = button("B_ZoomMais", t("Ampliar", "Ampliar", "Zoom In"),
                        t("Ampliar (Ctrl++)", "Ampliar (Ctrl++)", "Zoom in (Ctrl++)"), QStyle::SP_ArrowUp,
                        &PreviewWindow::zoomIn);
    B_ZoomMenos = button("B_ZoomMenos", t("Reduzir", "Reducir", "Zoom Out"),
                         t("Reduzir (Ctrl+-)", "Reducir (Ctrl+-)", "Zoom out (Ctrl+-)"), QStyle::SP_ArrowDown,
                         &PreviewWindow::zoomOut);
    B_Ajustar = button("B_Ajustar", t("Página", "Página", "Page"), t("Página inteira", "Página entera", "Whole page"),
                       QStyle::SP_TitleBarNormalButton, &PreviewWindow::zoomToFit);
    ToolBar1->addSeparator(QStringLiteral("Separador2"), 8);
    B_Imprimir = button("B_Imprimir", t("Imprime", "Imprime", "Print"),
                        t("Imprimir (Ctrl+P)", "Imprimir (Ctrl+P)", "Print (Ctrl+P)"),
                        QStyle::SP_FileDialogDetailedView, &PreviewWindow::print);
    B_Imprimir->setGlyph(korva::widgets::printerGlyph());  // Print looks alike on every tool bar
    B_Salvar =
        button("B_Salvar", t("Salva", "Guarda", "Save"),
               t("Salvar em PDF ou CSV (Ctrl+S)", "Guardar en PDF o CSV (Ctrl+S)", "Save as PDF or CSV (Ctrl+S)"),
               QStyle::SP_DialogSaveButton, &PreviewWindow::save);
    ToolBar1->addSeparator(QStringLiteral("Separador3"), 8);
    B_Fechar = ToolBar1->addButton(QStringLiteral("B_Fechar"), t("Fecha", "Cierra", "Close"),
                                   t("Fechar (Esc)", "Cerrar (Esc)", "Close (Esc)"));
    B_Fechar->setGlyph(s->standardIcon(QStyle::SP_DialogCloseButton));
    B_Fechar->OnClick = [this] { closeForm(); };
    ToolBar1->addSeparator(QStringLiteral("Separador4"), 16);
    L_Pagina = make<QLabel>(ToolBar1, QStringLiteral("L_Pagina"));
    ToolBar1->layout()->addWidget(L_Pagina);
    ToolBar1->addSeparator(QStringLiteral("Separador5"), 16);
    ProgressBar1 = make<QProgressBar>(ToolBar1, QStringLiteral("ProgressBar1"));
    // An empty range makes Qt show a busy bar, since the number of pages is not known in advance.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setMaximumWidth(160);
    ToolBar1->layout()->addWidget(ProgressBar1);
    B_Cancelar = button("B_Cancelar", t("Cancela", "Cancela", "Cancel"),
                        t("Interromper a geração", "Interrumpir la generación", "Stop generating"),
                        QStyle::SP_BrowserStop, &PreviewWindow::cancelLayout);
    ToolBar1->addStretch();

    ScrollBox1 = make<QScrollArea>(nullptr, QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    PageImage = new QLabel;
    PageImage->setObjectName(QStringLiteral("PageImage"));
    // The scroll area takes ownership of the label. It does not stretch it either, so the size
    // given in showPage() holds and larger pages scroll.
    ScrollBox1->setWidget(PageImage);
    layout->addWidget(ScrollBox1, 1);

    PopupMenu1 = make<korva::widgets::PopupMenu>(this, QStringLiteral("PopupMenu1"));
    PopupMenu1->addItem(QStringLiteral("Primeira1"), t("Primeira página", "Primera página", "First Page"),
                        QKeySequence(Qt::Key_Home), [this] { firstPage(); });
    PopupMenu1->addItem(QStringLiteral("Anterior1"), t("Página anterior", "Página anterior", "Previous Page"),
                        QKeySequence(Qt::Key_PageUp), [this] { priorPage(); });
    PopupMenu1->addItem(QStringLiteral("Proxima1"), t("Próxima página", "Página siguiente", "Next Page"),
                        QKeySequence(Qt::Key_PageDown), [this] { nextPage(); });
    PopupMenu1->addItem(QStringLiteral("Ultima1"), t("Última página", "Última página", "Last Page"),
                        QKeySequence(Qt::Key_End), [this] { lastPage(); });
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    PopupMenu1->addItem(QStringLiteral("Ampliar1"), t("Ampliar", "Ampliar", "Zoom In"),
                        QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomIn(); });
    // A second shortcut for the same action: on many keyboards plus shares its key with the equals
    // sign and needs Shift.
    PopupMenu1
        ->addItem(QStringLiteral("Ampliar2"), t("Ampliar", "Ampliar", "Zoom In"),
                  QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomIn(); })
        ->setVisible(true);
    PopupMenu1->addItem(QStringLiteral("Reduzir1"), t("Reduzir", "Reducir", "Zoom Out"),
                        QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomOut(); });
    PopupMenu1->addSeparatorItem(QStringLiteral("N2"));
    PopupMenu1->addItem(QStringLiteral("Imprimir1"), t("Imprimir", "Imprimir", "Print"),
                        QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    PopupMenu1->addItem(QStringLiteral("Salvar1"), t("Salvar", "Guardar", "Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        [this] { save(); });
    PopupMenu1->addSeparatorItem(QStringLiteral("N3"));
    PopupMenu1->addItem(QStringLiteral("Fechar1"), t("Fechar", "Cerrar", "Close"), QKeySequence(Qt::Key_Escape),
                        [this] { closeForm(); });
    PopupMenu1->attachTo(this);

    // With an interval of 0 the timer fires whenever the event loop has nothing else waiting, so
    // clicks and repaints get their turn between slices.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, korva::widgets::guard([this] {
                // A failing read ends the generation with the pages found so far.
                struct Stop {
                    PreviewWindow* w;
                    // The destructor also runs while an exception unwinds, and only then is the
                    // count above zero. Nothing is caught here: the exception travels on after the
                    // timer has been stopped.
                    ~Stop() {
                        if (std::uncaught_exceptions()) w->cancelLayout();
                    }
                } stop{this};
                layoutSome();
            }));

    // Generation starts with the window: the first page is laid out at once,
    // the rest while the window is open.
    report_.begin();
    layout_ = std::make_unique<Layout>(report_);
    layout_->step();
    // A report that fits on one page never starts the timer.
    if (!layout_->done()) timer_->start();
    ScrollBox1->setFocus();
    // This call also paints the first page, as the label has no picture yet.
    updateStatus();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::execute() {
    // The flag is added to the current state, so other state flags are kept.
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

// Counts the pages found so far; the number grows while the timer runs.
std::size_t PreviewWindow::pageCount() const { return layout_->pages().size(); }
// Cancelling counts as done: no more pages will come, although the layout itself has not reached
// its end.
bool PreviewWindow::layoutDone() const { return layout_->done() || cancelled_; }

// Runs on each timer tick for about 40 ms. The clock is read before each page, so a page that is
// slow to lay out can overrun the slice.
void PreviewWindow::layoutSome() {
    const auto start = std::chrono::steady_clock::now();
    while (!layout_->done() && std::chrono::steady_clock::now() - start < kSlice) layout_->step();
    if (layout_->done()) timer_->stop();
    updateStatus();
}

// Lays out all remaining pages in one go, without returning to the event loop. After a cancel it
// does nothing, and the last page is then the last one found.
void PreviewWindow::finishLayout() {
    if (cancelled_) return;
    korva::widgets::WaitCursor wait;
    layout_->runToEnd();
    timer_->stop();
    updateStatus();
}

// Stops the generation but keeps the pages already found, which can still be browsed. Nothing
// clears the flag again in this window.
void PreviewWindow::cancelLayout() {
    if (layoutDone()) return;
    // Set before updateStatus(), which reads it through layoutDone() to hide the progress bar and
    // the cancel button.
    cancelled_ = true;
    timer_->stop();
    updateStatus();
}

void PreviewWindow::goTo(std::size_t page) {
    if (pageCount() == 0) return;
    // A number past the end shows the last known page: with 5 pages, 7 becomes index 4.
    current_ = std::min(page, pageCount() - 1);
    showPage();
    updateStatus();
}

void PreviewWindow::firstPage() { goTo(0); }
// The test keeps the unsigned number from wrapping round below 0.
void PreviewWindow::priorPage() { goTo(current_ > 0 ? current_ - 1 : 0); }
void PreviewWindow::nextPage() {
    // The next page may not be laid out yet: lay it out now.
    if (current_ + 1 >= pageCount() && !layoutDone()) layout_->step();
    // If no further page came of it, goTo() clamps the number and the view stays where it is.
    goTo(current_ + 1);
}
void PreviewWindow::lastPage() {
    finishLayout();
    // With no pages the subtraction wraps to a huge number, but goTo() returns before using it.
    goTo(pageCount() - 1);
}

// The largest zoom at which the whole page fits. The 16 pixels taken off leave a margin, so no
// scroll bars are needed. For A4 upright, about 794 by 1123 units, in a view of 1000 by 716, the
// width allows 1.24 and the height 0.62, so 0.62 is used.
double PreviewWindow::fitZoom() const {
    const QSize area = ScrollBox1->viewport()->size() - QSize(16, 16);
    const double zw = area.width() / report_.page.pageWidth();
    const double zh = area.height() / report_.page.pageHeight();
    return std::clamp(std::min(zw, zh), kMinZoom, kMaxZoom);
}

// Steps from what is on screen: a fitted page at 0.6 goes to 0.75. The zoom is computed before
// fit_ is cleared because it depends on it.
void PreviewWindow::zoomIn() {
    zoom_ = std::clamp((fit_ ? fitZoom() : zoom_) * kZoomStep, kMinZoom, kMaxZoom);
    fit_ = false;
    showPage();
}

// The reverse step, 0.75 to 0.6, stopping at the lower limit.
void PreviewWindow::zoomOut() {
    zoom_ = std::clamp((fit_ ? fitZoom() : zoom_) / kZoomStep, kMinZoom, kMaxZoom);
    fit_ = false;
    showPage();
}

// Fitting is a mode, not a single change: it lasts until the next zoom step, and resizing the
// window keeps the page fitted.
void PreviewWindow::zoomToFit() {
    fit_ = true;
    showPage();
}

// Paints the current page into an image at the screen's real pixels and puts it in the label. At
// zoom 0.5 on a screen with pixel ratio 2 the resolution is 96 * 0.5 * 2 = 96 dpi.
void PreviewWindow::showPage() {
    if (pageCount() == 0) return;
    if (fit_) zoom_ = fitZoom();
    const double ratio = devicePixelRatioF();
    const double dpi = kUnitsPerInch * zoom_ * ratio;
    // Sizes are rounded up so that a part of a pixel at the right or bottom edge is not cut off.
    QImage image(QSize(static_cast<int>(std::ceil(report_.page.pageWidth() * zoom_ * ratio)),
                       static_cast<int>(std::ceil(report_.page.pageHeight() * zoom_ * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    // paintPage() takes its scale from the image's resolution, so this must be set before
    // painting; 96 dpi gives 3780 dots per metre.
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is used further.
        QPainter p(&image);
        paintPage(p, report_, *layout_, current_);
    }
    // Set only after painting: a painter on an image with a pixel ratio would scale by it once
    // more, and the ratio is already in the resolution.
    image.setDevicePixelRatio(ratio);
    PageImage->setPixmap(QPixmap::fromImage(image));
    // The label takes the size in logical pixels, not the image's larger count of real ones.
    PageImage->resize(PageImage->pixmap().deviceIndependentSize().toSize());
}

void PreviewWindow::updateStatus() {
    const std::size_t n = pageCount();
    const bool done = layoutDone();
    // Dots after the total mean that it may still grow, as in "Page 1 of 3...". With no pages the
    // label stays blank.
    L_Pagina->setText(n == 0 ? QString()
                             : t("Página %1 de %2%3", "Página %1 de %2%3", "Page %1 of %2%3")
                                   .arg(current_ + 1)
                                   .arg(n)
                                   .arg(done ? QString() : QStringLiteral("...")));
    ProgressBar1->setVisible(!done);
    // Names the page being worked on, one past those already found.
    ProgressBar1->setFormat(t("Gerando página %1", "Generando página %1", "Generating page %1").arg(n + 1));
    ProgressBar1->setToolTip(ProgressBar1->format());
    B_Cancelar->setVisible(!done);
    B_Primeira->setEnabled(current_ > 0);
    B_Anterior->setEnabled(current_ > 0);
    // Next and Last stay enabled on the last known page while the layout runs, since both can lay
    // out more pages.
    B_Proxima->setEnabled(current_ + 1 < n || !done);
    B_Ultima->setEnabled(current_ + 1 < n || !done);
    // Shows the first page as soon as there is one. showPage() does not call back here, so the two
    // cannot loop.
    if (PageImage->pixmap().isNull() && n > 0) showPage();
}

// Prints the whole report through a layout of its own, so a new generation begins and the printing
// moment is set again.
void PreviewWindow::print() { printReport(report_, this); }

void PreviewWindow::save() {
    const auto chosen = askSaveFile(this, fileNameFor(report_.title));
    // A cancelled dialog and an empty name both end the save without a message.
    if (!chosen || chosen->isEmpty()) return;
    korva::widgets::WaitCursor wait;
    // The extension alone decides the format, in upper or lower case. A name with neither
    // extension becomes a PDF: "list.txt" is saved as "list.txt.pdf".
    if (chosen->endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        writeCsv(report_, *chosen);
    else
        writePdf(report_, chosen->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? *chosen : *chosen + ".pdf");
}

// Only a fitted page follows the window's size; a zoom chosen by hand stays. pageCount() reads
// layout_, so the constructor must have made it before a resize event arrives.
void PreviewWindow::resizeEvent(QResizeEvent* event) {
    Form::resizeEvent(event);
    if (fit_ && pageCount() > 0) showPage();
}

}  // namespace korva::report
