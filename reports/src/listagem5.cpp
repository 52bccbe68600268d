/*
 * Turns a grid on screen into a printed listing with one heading and one data field per column.
 * Each CriaRelatorio overload picks a set of right-aligned types and whether hidden columns count,
 * then calls colunas, which binds the grid's data set and adds the columns from left to right.
 * AdicionaColuna turns the page to landscape when a column no longer fits and drops those that
 * still do not. Wrapping has to be chosen before the columns are created.
 */
#include "korva/reports/listagem5.h"

#include <algorithm>

#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/number_format.h"

namespace korva::reports {

using korva::dataset::FieldType;
using korva::report::Element;
using korva::report::ElementKind;
using korva::report::HAlign;

namespace {

// Distance the footer's date and page fields move right when the page turns to landscape.
constexpr double kFooterShift = 328;

// A value as the listing prints it: numbers as the grids show them (decimal
// comma), dates as dd/mm/yyyy.
QString printed(const korva::Variant& v, FieldType) {
    // Null and binary values print as blanks; only Float goes through the grids' number
    // formatting, and the other kinds use their own text form.
    switch (v.kind()) {
        case korva::Variant::Kind::Null: return {};
        case korva::Variant::Kind::Float: return korva::widgets::formatFloat(QString(), v.toDouble());
        case korva::Variant::Kind::Bytes: return {};
        default: return QString::fromStdString(v.toString());
    }
}

}  // namespace

// The base has already built the header and footer, so this only adjusts its elements through the
// pointers it keeps.
TF_Listagem5::TF_Listagem5(QObject* owner)
    : TF_Relatorio_Default5(owner), ColumnHeaderBand1(report.columnHeader), DetailBand1(report.detail) {
    setObjectName(QStringLiteral("F_Listagem5"));
    QRBand2.height = 66;
    QRImage1->width = 145;
    QRImage1->height = 61;
    QRLabel1->top = 40;
    QRShape2->top = 61;
    QRShape2->enabled = false;

    ColumnHeaderBand1.name = QStringLiteral("ColumnHeaderBand1");
    ColumnHeaderBand1.height = 20;
    ColumnHeaderBand1.background = QColor(192, 192, 192);
    DetailBand1.name = QStringLiteral("DetailBand1");
    DetailBand1.height = 17;  // white: the paper's own colour, nothing to paint

    QRBand4.frameTop = true;
    ShapeRodape->enabled = false;
    for (Element* e : {QRLabel4, QRLabel5, QRSysData1, QRLabel6, QRSysData2}) e->top = 4;
    QRLabel5->left = 393;
    QRSysData1->left = 451;
}

// report belongs to the base and outlives rows_, so its pointer is cleared before the rows are
// destroyed.
TF_Listagem5::~TF_Listagem5() { report.rows = nullptr; }

const std::set<FieldType>& TF_Listagem5::numericosGradeClassica() {
    static const std::set<FieldType> types = {FieldType::SmallInt, FieldType::Integer, FieldType::Float,
                                              FieldType::Currency, FieldType::BCD,     FieldType::LargeInt};
    return types;
}

// Adds String and DateTime to the classic set, so a text column prints to the right from a
// GridView but to the left from a ClassicGrid.
const std::set<FieldType>& TF_Listagem5::numericosGradeView() {
    static const std::set<FieldType> types = {FieldType::String,   FieldType::SmallInt, FieldType::Integer,
                                              FieldType::Float,    FieldType::Currency, FieldType::BCD,
                                              FieldType::DateTime, FieldType::LargeInt};
    return types;
}

// Without a data source or data set, both the old rows and the report's pointer to them are
// cleared, so the report never keeps a pointer to freed rows.
void TF_Listagem5::ligaDados(korva::widgets::GridView& grid) {
    dataSet_ = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr;
    if (dataSet_) {
        rows_ = std::make_unique<korva::report::QueryRows>(*dataSet_, printed);
        report.rows = rows_.get();
    } else {
        rows_.reset();
        report.rows = nullptr;
    }
}

void TF_Listagem5::colunas(korva::widgets::GridView& grid, bool soVisiveis, const std::set<FieldType>& direita) {
    ligaDados(grid);
    if (!dataSet_) return;
    // Sorts a copy, so the grid's own order is untouched; index() gives the order printed.
    std::vector<korva::widgets::GridColumn*> cols = grid.columns();
    std::stable_sort(cols.begin(), cols.end(), [](auto* a, auto* b) { return a->index() < b->index(); });
    for (korva::widgets::GridColumn* c : cols) {
        if (soVisiveis && !c->visible()) continue;
        AdicionaColuna(c->caption(), c->width(), c->fieldName, direita);
    }
}

void TF_Listagem5::CriaRelatorio(korva::widgets::ClassicGrid& Grid) { colunas(Grid, false, numericosGradeClassica()); }

void TF_Listagem5::CriaRelatorio(korva::widgets::GridView& cxGridTV) { colunas(cxGridTV, false, numericosGradeView()); }

void TF_Listagem5::CriaRelatorio(const BandedTableView& cxGridBDTV) {
    colunas(cxGridBDTV.view, true, numericosGradeView());
}

void TF_Listagem5::AdicionaColuna(const QString& titulo, int largura, const QString& campo,
                                  const std::set<FieldType>& rightAligned) {
    // The type stays Unknown when the data set is closed or lacks the field. Unknown is in neither
    // set, so such a column prints to the left and never wraps.
    FieldType tipo = FieldType::Unknown;
    if (dataSet_ && dataSet_->active())
        if (korva::dataset::Field* f = dataSet_->findField(campo.toStdString())) tipo = f->type();
    const HAlign alinhamento = rightAligned.count(tipo) ? HAlign::Right : HAlign::Left;

    // Counted even for a column dropped below, so element names may skip a number but never
    // repeat.
    ++seq_;
    Element titulo_;
    titulo_.name = QStringLiteral("QRLabelColuna%1").arg(seq_);
    titulo_.kind = ElementKind::Label;
    titulo_.text = titulo;
    titulo_.left = ColumnHeaderBand1.nextLeft();
    titulo_.top = 2;
    titulo_.width = largura;
    titulo_.height = 16;
    titulo_.font.bold = true;
    titulo_.align = alinhamento;
    Element* rotulo = &ColumnHeaderBand1.add(std::move(titulo_));

    Element dado;
    dado.name = QStringLiteral("QRDBTextColuna%1").arg(seq_);
    dado.kind = quebraTextos && (tipo == FieldType::String || tipo == FieldType::Memo) ? ElementKind::Memo
                                                                                       : ElementKind::DataText;
    dado.field = campo;
    // Position and width come from the heading, which keeps the data exactly under it.
    dado.left = rotulo->left;
    dado.width = rotulo->width;
    dado.top = 1;
    dado.height = 16;
    dado.align = alinhamento;
    Element* texto = &DetailBand1.add(std::move(dado));

    // The landscape test lets this happen only once, so the footer moves a single time: QRLabel5
    // goes from 393 to 721 and QRSysData1 from 451 to 779.
    if (report.bandWidth() < texto->left + texto->width && !report.page.landscape) {
        report.page.landscape = true;
        virou_ = true;
        for (Element* e : {QRLabel5, QRSysData1, QRLabel6, QRSysData2}) e->left += kFooterShift;
    }
    // Measured again because turning the page changes the band width. Heading and data leave
    // together, and the caller goes on to try the remaining columns.
    if (report.bandWidth() < texto->left + texto->width) {
        ColumnHeaderBand1.remove(rotulo);
        DetailBand1.remove(texto);
    }
}

}  // namespace korva::reports
