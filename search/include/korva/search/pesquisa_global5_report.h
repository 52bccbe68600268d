#pragma once
// The multi-select search dialog (F_PesquisaGlobal5Report): a picker over a
// caller's SELECT that returns the texts of one or several rows. In
// multi-select mode the first column, SEL, is a tick the user sets on any
// number of rows; an active/inactive column restricts the list and draws the
// inactive rows in red. The caller fills parametrosPesquisa and calls Open;
// the parameters go back to their reset values after every use.

#include <optional>
#include <string>
#include <vector>

#include "korva/dataset/update_sql.h"
#include "korva/search/pesquisa_base.h"

class QCheckBox;

namespace korva::search {

struct TParametrosPesquisa {
    std::string Sql;
    int ResultField = 1;
    int DefaultField = 2;
    int DefaultOperator = 3;
    std::string nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public TF_PesquisaCampo {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // Shows the rows of parametrosPesquisa.Sql modally. The texts of the
    // chosen rows' result column (a null value gives ""), or nothing when the
    // user cancelled or the SELECT could not be shown.
    std::optional<std::vector<std::string>> Open();

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void B_LocalizaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    // Components beside the shared ones; UPD_Query exists from the start.
    widgets::ToolButton *B_Localiza = nullptr, *B_Tabela = nullptr;
    widgets::Panel* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    widgets::GridView* cxGrid1DBTableView1 = nullptr;
    widgets::GridColumn* grdColunSelecionado = nullptr;
    widgets::GridColumn* grdAtivo = nullptr;
    widgets::Panel* pnlMultiplasSelecao = nullptr;
    widgets::ToolButton *b_SelecionarTodos = nullptr, *b_DesmarcarTodos = nullptr, *b_InverterSelecao = nullptr;
    dataset::UpdateSQL UPD_Query;
    int Tag = 0;

private:
    void buildComponents() override;
    void LimpaParametros();
    std::vector<std::string> MontaSQLBase() const;
    void setAllSel(int mode);  // 1 tick, 0 untick, -1 invert

    std::string activeField_;  // the query's own name of the active column
};

TF_PesquisaGlobal5Report* createF_PesquisaGlobal5Report();

}  // namespace korva::search
