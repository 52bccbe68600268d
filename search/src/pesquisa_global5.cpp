/*
 * Runs a modal search like TF_PesquisaGlobal2, with an optional sort column and with a step that
 * can decide the outcome after each locate. Open records the style in Tag and hands over to the
 * inherited abre; FormShow reads Tag to choose the first focus. The button, the Enter key and both
 * menu entries end in B_LocalizaClick, which adds the panel's condition to the query's SQL and
 * passes decideUmaLinha to executa.
 */
#include "korva/search/pesquisa_global5.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "korva/search/predicado.h"
#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"

namespace korva::search {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : TF_PesquisaCampo(owner, QStringLiteral("F_PesquisaGlobal5"), QSize(540, 438)) {
    move(209, 128);
    // A query's events are not Qt handlers; the action that opened it
    // carries any failure to its own guard. Before the grid exists its
    // columns follow when it is made.
    Query->query().AfterOpen = [this](dataset::Query&) {
        if (DBGrid1) QueryAfterOpen();
    };
    OnShow = [this] { FormShow(); };
}

void TF_PesquisaGlobal5::buildComponents() {
    B_Localiza = criaFaixa(65, {{"B_Localiza", "&Localizar", "Localiza um registro"}}).front();
    // The word starts empty; Word_SearchChange enables the button from then on.
    B_Localiza->setEnabled(false);
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    criaPainelPalavra(kOperadores, 54);
    // Enter calls the handler directly, so it does not depend on the button being enabled.
    enterRuns(Word_Search, [this] { B_LocalizaClick(); });
    connect(Word_Search, &QLineEdit::textChanged, this, widgets::guard([this] { Word_SearchChange(); }));
    DBGrid1 = criaDBGrid1([this] { DBGrid1DblClick(); }, [this](widgets::GridColumn& c) { DBGrid1TitleClick(c); });
    empilha({Panel_ToolBar, Panel1, DBGrid1}, DBGrid1);
    criaMenus({"Pesquisar1", "&Localizar", [this] { Pesquisar1Click(); }}, {this, DBGrid1},
              {"Localizar1", "Localizar", [this] { Localizar1Click(); }}, Word_Search);
    if (Query->query().active()) QueryAfterOpen();
    setTabOrder({Word_Search, ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico, DBGrid1});
}

// OrderField is one column name, not a list: it is trimmed and quoted whole, so NOME gives ORDER
// BY "NOME", and a blank one gives no clause.
korva::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                        pgStyle Style, const std::string& OrderField) {
    widgets::ensureBuilt(this);
    const std::string order = trimBlanks(OrderField);
    // Set before abre, because FormShow reads it while abre is showing the dialog.
    Tag = Style == pgWordSearch ? 1 : 0;
    return abre(SQL, order.empty() ? std::string() : "ORDER BY " + quoteIdentifier(order), ResultField, DefaultField,
                DefaultOperator, Style, *B_Localiza, *DBGrid1);
}

void TF_PesquisaGlobal5::listasProntas() {
    // ROWID stays in the query (positions count it) but is never offered.
    for (int i = ComboBox1->count() - 1; i >= 0; --i) {
        if (!isRowId(ComboBox1->itemText(i))) continue;
        const bool wasSelected = ComboBox1->currentIndex() == i;
        ComboBox1->removeItem(i);
        // QComboBox selects a neighbour when its current item is removed; clearing the selection
        // avoids leaving a field that nobody chose.
        if (wasSelected) ComboBox1->setCurrentIndex(-1);
        break;
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    widgets::ensureBuilt(this);
    executa(withCondition(Query->query().sql(), condicao()), *DBGrid1, [this] { decideUmaLinha(); });
}

void TF_PesquisaGlobal5::Pesquisar1Click() { B_LocalizaClick(); }

void TF_PesquisaGlobal5::Localizar1Click() {
    widgets::ensureBuilt(this);
    B_LocalizaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(widgets::GridColumn& column) { ordenaPor(column); }

// The text is tested untrimmed, so a single space already enables the button.
void TF_PesquisaGlobal5::Word_SearchChange() {
    widgets::ensureBuilt(this);
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::FormShow() {
    widgets::ensureBuilt(this);
    if (Tag == 1) {
        Word_Search->setFocus();
        // With the old word selected, typing replaces it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    widgets::ensureBuilt(this);
    mostraColunas(*DBGrid1, true);
}

TF_PesquisaGlobal5* createF_PesquisaGlobal5() {
    return widgets::Application::instance().createForm<TF_PesquisaGlobal5>();
}

}  // namespace korva::search
