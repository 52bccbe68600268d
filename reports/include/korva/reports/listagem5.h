#pragma once
// TF_Listagem5: a listing of any grid on the report page frame. CriaRelatorio
// lays out one printed column per grid column (its title in the column
// header, its field in the detail band) at the grid's own widths, left to
// right with 10 units between them. The page starts in portrait and turns to
// landscape, once, at the first column that would end beyond the band; a
// column that still does not fit is left out and the next takes its place.

#include <memory>
#include <set>

#include "korva/dataset/field.h"
#include "korva/report/query_rows.h"
#include "korva/reports/relatorio_default5.h"

namespace korva::widgets {
class ClassicGrid;
class GridView;
}  // namespace korva::widgets

namespace korva::reports {

// A grid view shown as a banded view: only its visible columns print.
struct BandedTableView {
    korva::widgets::GridView& view;
};

class TF_Listagem5 : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject* owner = nullptr);
    ~TF_Listagem5() override;

    korva::report::Band& ColumnHeaderBand1;
    korva::report::Band& DetailBand1;

    // Texts wider than their column wrap onto further lines of the row
    // (the row grows) instead of ending with an ellipsis. Set before the
    // columns are added; numbers and dates stay on one line.
    bool quebraTextos = false;

    // Classic grid: every column, visible or not; text prints left-aligned.
    void CriaRelatorio(korva::widgets::ClassicGrid& Grid);
    // Grid table view: every column, visible or not; text prints right-aligned.
    void CriaRelatorio(korva::widgets::GridView& cxGridTV);
    // Banded view: the visible columns only; text prints right-aligned.
    void CriaRelatorio(const BandedTableView& cxGridBDTV);

    // One printed column; RIGHT_ALIGNED: the field types printed at the right.
    void AdicionaColuna(const QString& titulo, int largura, const QString& campo,
                        const std::set<korva::dataset::FieldType>& rightAligned);

    // The field types each kind of grid prints right-aligned.
    static const std::set<korva::dataset::FieldType>& numericosGradeClassica();
    static const std::set<korva::dataset::FieldType>& numericosGradeView();

private:
    void ligaDados(korva::widgets::GridView& grid);
    void colunas(korva::widgets::GridView& grid, bool soVisiveis, const std::set<korva::dataset::FieldType>& direita);

    korva::dataset::Query* dataSet_ = nullptr;
    std::unique_ptr<korva::report::QueryRows> rows_;
    bool virou_ = false;
    int seq_ = 0;
};

}  // namespace korva::reports
