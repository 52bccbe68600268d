/*
 * Runs a modal search dialog over a query and returns one field of the row the user confirms.
 * Showing the form reopens the query, with the pattern of an empty word when WordSearch is set,
 * and the search button reopens it with the pattern of the typed word. The AfterOpen hook then
 * fits the grid's columns to the fields. Once the dialog is confirmed, Open copies the current row
 * into Results before it closes the query, so GetResults reads that copy and not the query.
 */
#include "korva/search/pesquisa_global.h"

#include <stdexcept>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "korva/dataset/query.h"
#include "korva/search/ordena_grid.h"
#include "korva/search/predicado.h"
#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"

namespace korva::search {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner)
    : TF_PesquisaBase(owner, QStringLiteral("F_PesquisaGlobal"), QSize(426, 336)) {
    // A query opened before the grid exists is shown when the grid is made.
    Query->query().AfterOpen = [this](dataset::Query&) {
        if (DBGrid1) mostraColunas(*DBGrid1, false);
    };
    OnShow = [this] { FormShow(); };
}

void TF_PesquisaGlobal::buildComponents() {
    criaFaixa(76);

    Panel1 = make<widgets::Panel>(nullptr, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(62);
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(6, 2, 6, 2);
    auto* modes = new QHBoxLayout;
    Label1 = make<QLabel>(Panel1, QStringLiteral("Label1"), QStringLiteral("Modo de Pesquisa:"));
    RadioButton1 = make<QRadioButton>(Panel1, QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = make<QRadioButton>(Panel1, QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = make<QRadioButton>(Panel1, QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    // Pattern tests only the other two buttons, so this default is also its fall-through case.
    RadioButton1->setChecked(true);
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch();
    auto* word = new QHBoxLayout;
    Word_Search = make<QLineEdit>(Panel1, QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(311);
    B_Pesquisa = make<widgets::Button>(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
    word->addWidget(Word_Search);
    word->addWidget(B_Pesquisa);
    word->addStretch();
    rows->addLayout(modes);
    rows->addLayout(word);

    DBGrid1 = criaDBGrid1([this] { DBGrid1DblClick(); }, [this](widgets::GridColumn& c) { DBGrid1TitleClick(c); });
    if (Query->query().active()) mostraColunas(*DBGrid1, false);
    empilha({Panel_ToolBar, Panel1, DBGrid1}, DBGrid1);
    // The grid's menu only: in the word panel Esc and F3 do nothing.
    criaMenus({"Pesquisar1", "&Pesquisar", [this] { Pesquisar1Click(); }}, {DBGrid1},
              {"Pesquisar2", "&Localizar", [this] { Pesquisar2Click(); }}, Panel1);

    setTabOrder({Word_Search, B_Pesquisa, RadioButton1, RadioButton2, RadioButton3, DBGrid1});
}

// Places the % signs by the checked mode: the word ANA gives ANA% under RadioButton2, %ANA under
// RadioButton3 and %ANA% otherwise. An empty word leaves only the % signs, which FormShow uses
// before anything has been typed.
std::string TF_PesquisaGlobal::Pattern(const QString& word) const {
    widgets::ensureBuilt(this);
    const std::string w = trimBlanks(upperAscii(word.toStdString()));
    if (RadioButton2->isChecked()) return w + "%";
    if (RadioButton3->isChecked()) return "%" + w;
    return "%" + w + "%";
}

// Returns a null Variant when the dialog is cancelled, when no row is current, or when ResultField
// is outside 1 to the field count. A cancelled dialog leaves Results as it was.
korva::Variant TF_PesquisaGlobal::Open() {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    korva::Variant result;
    if (showModal() == widgets::mrOk) {
        if (!q.active()) {
            Results.clear();
        } else {
            // An open query with no rows, or with no current one, can still be confirmed, so the
            // row is tested before a field is read.
            const bool row = q.currentIndex() >= 0 && !q.isEmpty();
            // ResultField counts from 1 and field() from 0: a ResultField of 2 reads field(1).
            if (row && ResultField >= 1 && static_cast<std::size_t>(ResultField) <= q.fieldCount())
                result = q.field(static_cast<std::size_t>(ResultField - 1)).value();
            // Sized even without a row, so GetResults then answers null for a valid column instead
            // of throwing.
            Results.assign(q.fieldCount(), korva::Variant());
            if (row)
                for (std::size_t i = 0; i < q.fieldCount(); ++i) Results[i] = q.field(i).value();
        }
    }
    // Has to follow the copying above, which reads the fields of the open query.
    q.close();
    return result;
}

// The index counts from 1, and the message tells an empty Results from an index past the last
// column.
korva::Variant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || static_cast<std::size_t>(index) > Results.size())
        throw std::out_of_range("A pesquisa não tem o resultado " + std::to_string(index) + ": " +
                                (Results.empty() ? std::string("nenhuma linha foi confirmada.")
                                                 : "as colunas vão de 1 a " + std::to_string(Results.size()) + "."));
    return Results[static_cast<std::size_t>(index - 1)];
}

void TF_PesquisaGlobal::FormShow() {
    widgets::ensureBuilt(this);
    PopupMenu1->item(QStringLiteral("Pesquisar1"))->setEnabled(WordSearch);
    Word_Search->clear();
    dataset::Query& q = Query->query();
    if (WordSearch) {
        Panel1->setVisible(true);
        Word_Search->setFocus();
        q.paramByName("WordSearch").setAsString(Pattern(QString()));
    } else {
        Panel1->setVisible(false);
    }
    // The parameter is set before this reopening, which is what runs the SQL with the new value.
    q.close();
    q.open();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    q.paramByName("WordSearch").setAsString(Pattern(Word_Search->text()));
    q.close();
    q.open();
}

void TF_PesquisaGlobal::Pesquisar1Click() { B_PesquisaClick(); }
// Searches like the button, then moves the focus to the grid so the keyboard acts on the rows
// found.
void TF_PesquisaGlobal::Pesquisar2Click() {
    widgets::ensureBuilt(this);
    B_PesquisaClick();
    DBGrid1->setFocus();
}
void TF_PesquisaGlobal::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal::DBGrid1TitleClick(widgets::GridColumn& column) {
    widgets::ensureBuilt(this);
    OrdenaGrid(*DBGrid1, column);
}

TF_PesquisaGlobal* createF_PesquisaGlobal() { return widgets::Application::instance().createForm<TF_PesquisaGlobal>(); }

}  // namespace korva::search
