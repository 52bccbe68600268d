/*
 * Runs a modal search over SQL given by the caller, narrowed by the condition set in the word
 * panel. This class makes the controls and wires their events, while the modal run (abre) and the
 * running of each search (executa) are inherited. A search starts from the SQL the query holds at
 * that moment, and the AfterOpen hook refits the grid's columns.
 */
#include "korva/search/pesquisa_global2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"

namespace korva::search {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : TF_PesquisaCampo(owner, QStringLiteral("F_PesquisaGlobal2"), QSize(705, 440)) {
    // Before the grid exists its columns follow when it is made.
    Query->query().AfterOpen = [this](dataset::Query&) {
        if (DBGrid1) mostraColunas(*DBGrid1, false);
    };
    OnShow = [this] { FormShow(); };
}

void TF_PesquisaGlobal2::buildComponents() {
    criaFaixa(76);
    // The search button sits in the word panel, enabled whatever the word.
    B_Pesquisa = make<widgets::Button>(nullptr, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
    criaPainelPalavra(kOperadores2, 51 + 8, B_Pesquisa);
    DBGrid1 = criaDBGrid1([this] { DBGrid1DblClick(); }, [this](widgets::GridColumn& c) { DBGrid1TitleClick(c); });
    // Enter in the grid confirms (its menu normally takes the key first).
    enterRuns(DBGrid1, [this] { B_OKClick(); });
    empilha({Panel_ToolBar, Panel1, DBGrid1}, DBGrid1);
    criaMenus({"Pesquisar1", "&Pesquisar", [this] { Pesquisar1Click(); }}, {this, DBGrid1},
              {"Localizar1", "&Localizar", [this] { Localizar1Click(); }}, Panel1);
    if (Query->query().active()) mostraColunas(*DBGrid1, false);
    setTabOrder(
        {Word_Search, ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico, B_Pesquisa, DBGrid1});
}

korva::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                        pgStyle Style) {
    // Has to come first: the call below dereferences B_Pesquisa and DBGrid1, which buildComponents
    // makes.
    widgets::ensureBuilt(this);
    // The empty second argument is where TF_PesquisaGlobal5 passes its ORDER BY clause; this
    // dialog adds none.
    return abre(SQL, {}, ResultField, DefaultField, DefaultOperator, Style, *B_Pesquisa, *DBGrid1);
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    widgets::ensureBuilt(this);
    // Whatever the number of rows found, the dialog stays open.
    executa(withCondition(Query->query().sql(), condicao()), *DBGrid1);
}

void TF_PesquisaGlobal2::Pesquisar1Click() { B_PesquisaClick(); }

// Runs the same search as the button, then leaves the focus on the rows.
void TF_PesquisaGlobal2::Localizar1Click() {
    widgets::ensureBuilt(this);
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(widgets::GridColumn& column) { ordenaPor(column); }

void TF_PesquisaGlobal2::FormShow() {
    widgets::ensureBuilt(this);
    // isVisibleTo asks whether the widget would show along with the form, so the test also holds
    // while the form itself is not yet on screen. A hidden word panel leaves the focus where it
    // was.
    if (Word_Search->isVisibleTo(this) && Panel1->isVisibleTo(this)) Word_Search->setFocus();
}

TF_PesquisaGlobal2* createF_PesquisaGlobal2() {
    return widgets::Application::instance().createForm<TF_PesquisaGlobal2>();
}

}  // namespace korva::search
