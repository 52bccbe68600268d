#pragma once
// The filter builder behind a list's Filter button (TF_FiltroGlobal2). The
// user writes criteria rows (connector, column, operator, values); on OK the
// rows become the WHERE section of the list's SQL text, at its marker, with
// the list's ordering kept last. The new text is tried against the database
// with a condition that returns no rows before the list reopens with it.

#include <string>
#include <vector>

#include "korva/dataset/update_sql.h"
#include "korva/dataset/variant.h"
#include "korva/search/filter_text.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/control_grid.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/db_combo_box.h"
#include "korva/widgets/form.h"

class QLabel;

namespace korva::dataset {
class Query;
}

namespace korva::search {

class TF_FiltroGlobal2 : public widgets::Form {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* owner = nullptr);
    ~TF_FiltroGlobal2() override;

    // Lets the user edit the criteria and, on OK, applies them to MTABLE
    // (rewritten and reopened). OK tells whether MTABLE changed.
    void Filtro(dataset::Query& MTable);
    bool OK = false;

    // Handlers.
    void B_OK1Click();
    void B_Cancela1Click();
    void Q_CriterioAfterInsert();
    void DBEdit1Click();
    void DBEdit2Click();
    void DBComboBox2Change();

    // Components, named as the form names them.
    widgets::Panel* Panel_ToolBar;
    widgets::ToolBar* ToolBar1;
    widgets::ToolButton* B_OK;
    widgets::ToolButton* B_Cancela;
    widgets::Panel* Panel2;
    QLabel* Label1;
    widgets::DBNavigator* DBNavigator1;
    widgets::ControlGrid* DBCtrlGrid1;
    widgets::DBComboBox* DBComboBox3;  // CONECTOR
    widgets::DBComboBox* DBComboBox1;  // CAMPO
    widgets::DBComboBox* DBComboBox2;  // OPERADOR
    widgets::DBEdit* DBEdit1;          // VALOR1
    widgets::DBEdit* DBEdit2;          // VALOR2
    widgets::QueryComponent* Q_Criterio;
    dataset::UpdateSQL Upd_Criterio;
    widgets::DataSource* DS_Criterio;
    widgets::QueryComponent* QryTeste;

private:
    bool TestaCriterio(dataset::Query& query);
    std::vector<Criterio> criteriaRows();
    // Value editors follow the current row's operator.
    void followOperator();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<korva::Variant> ParametersValues;
    std::string CampoDefault;
};

// Installs the filter builder as the one every list screen's Filter uses.
void installFilterBuilder();

}  // namespace korva::search
