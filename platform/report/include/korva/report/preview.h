#pragma once
// The preview window "Visualização": opened maximised with the page fitted,
// page N of M, first/previous/next/last, zoom, print, and save as PDF (the
// default) or CSV. The report is laid out a few pages at a time while the
// window is open, with a progress line and a cancel; the first page shows as
// soon as it is laid out. Only the page on screen is painted.
//
// Keys: PgUp/PgDn previous/next page, Home/End first/last, Ctrl+P print,
// Ctrl+S save, Ctrl++ and Ctrl+- zoom, Esc closes.

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "korva/report/layout.h"
#include "korva/widgets/form.h"

class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;

namespace korva::widgets {
class PopupMenu;
class ToolBar;
class ToolButton;
}  // namespace korva::widgets

namespace korva::report {

// Asks where to save: returns the chosen file (".pdf" or ".csv") or nothing
// when cancelled. Tests install a responder; otherwise a file dialog
// (object name "SaveDialog") asks the user.
using SaveResponder = std::function<std::optional<QString>(const QString& suggestedName)>;
void setSaveResponder(SaveResponder responder);

// What every Print of the screens does: the report in the preview, modal,
// where the user prints or saves it; with a print-to file set (unattended
// runs) the report is written to that PDF file instead.
void previewReport(Report& report, QWidget* owner = nullptr);

class PreviewWindow : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit PreviewWindow(Report& report, QWidget* owner = nullptr);
    ~PreviewWindow() override;

    // Shows the window maximised and modally; returns when it closes.
    void execute();

    std::size_t currentPage() const { return current_; }  // from 0
    std::size_t pageCount() const;
    bool layoutDone() const;
    bool cancelled() const { return cancelled_; }
    double zoom() const { return zoom_; }
    bool fitPage() const { return fit_; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    void print();
    void save();
    void cancelLayout();

    // Lays out the rest at once (the last page needs it).
    void finishLayout();

    korva::widgets::ToolBar* ToolBar1;
    korva::widgets::ToolButton *B_Primeira, *B_Anterior, *B_Proxima, *B_Ultima;
    korva::widgets::ToolButton *B_ZoomMais, *B_ZoomMenos, *B_Ajustar;
    korva::widgets::ToolButton *B_Imprimir, *B_Salvar, *B_Fechar, *B_Cancelar;
    QLabel* L_Pagina;
    QProgressBar* ProgressBar1;
    QScrollArea* ScrollBox1;
    QLabel* PageImage;
    korva::widgets::PopupMenu* PopupMenu1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSome();
    void goTo(std::size_t page);
    void showPage();
    void updateStatus();
    double fitZoom() const;

    Report& report_;
    std::unique_ptr<Layout> layout_;
    QTimer* timer_;
    std::size_t current_ = 0;
    double zoom_ = 1.0;
    bool fit_ = true;
    bool cancelled_ = false;
};

}  // namespace korva::report
