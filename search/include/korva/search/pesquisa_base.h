#pragma once
// What the four search dialogs share. TF_PesquisaBase is every dialog: the
// white tool bar with OK and Cancela, the word panel with its word field,
// the query and its data source, the two context menus, the grid over the
// query, and the making of all of that on first use. TF_PesquisaCampo adds
// the word search on one column of the caller's SELECT (field list, operator
// list, case buttons), which three of the dialogs run: the condition it
// writes, the re-run of the text, the decision on one row, the title click,
// and the opening over a SELECT with the word kept from the last search.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <QSize>

#include "korva/dataset/query.h"
#include "korva/dataset/variant.h"
#include "korva/search/locate_text.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/form.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QHBoxLayout;

namespace korva::search {

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaBase : public widgets::Form {
    Q_OBJECT
public:
    void B_OKClick();
    void B_CancelaClick();
    void OK1Click();
    void Cancela1Click();

    // Components, named as the form names them. Made on first use (an
    // opening, a look-up by name, the first show): null until then; Query
    // and DataSource1 exist from the start, for callers that set their
    // SELECT before opening.
    widgets::Panel* Panel_ToolBar = nullptr;
    widgets::ToolBar* ToolBar1 = nullptr;
    widgets::ToolButton* B_OK = nullptr;
    widgets::ToolButton* B_Cancela = nullptr;
    widgets::Panel* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    widgets::DataSource* DataSource1 = nullptr;
    widgets::QueryComponent* Query = nullptr;
    widgets::PopupMenu* PopupMenu1 = nullptr;
    widgets::PopupMenu* PopupMenu2 = nullptr;

protected:
    // NAME and the designed client SIZE; caption "Pesquisa ".
    TF_PesquisaBase(QWidget* owner, const QString& name, QSize size);

    // Makes the components; runs once, on first use.
    virtual void buildComponents() = 0;

    struct Botao {
        const char* name;
        const char* caption;
        const char* hint;
    };
    // The tool bar: "&OK", "&Cancela", then EXTRA, every button WIDTH wide.
    std::vector<widgets::ToolButton*> criaFaixa(int width, std::initializer_list<Botao> extra = {});

    struct ItemMenu {
        const char* name;
        const char* caption;
        std::function<void()> onClick;
    };
    // PopupMenu1: SEARCH (F3), a separator, "OK" (Enter), "Cancela" (Esc),
    // on MENU1_ON; PopupMenu2: WORD (Enter) on MENU2_ON.
    void criaMenus(ItemMenu search, std::initializer_list<QWidget*> menu1On, ItemMenu word, QWidget* menu2On);

    // DBGrid1: read-only, Tab between cells, its columns following the
    // query's fields, as wide as what they show.
    widgets::ClassicGrid* criaDBGrid1(std::function<void()> onDblClick,
                                      std::function<void(widgets::GridColumn&)> onTitleClick);
    // The grid's columns after an opening: one per field of the query, in
    // field order; ROWID hidden when HIDE_ROW_ID.
    void mostraColunas(widgets::GridView& grid, bool hideRowId);
    static bool isRowId(const QString& name);

    // The dialog's controls top to bottom; the one marked by STRETCH takes
    // the height left.
    void empilha(std::initializer_list<QWidget*> controls, QWidget* stretch);

    // Enter or Return pressed in CONTROL runs ACTION before the control sees
    // it (the menus normally take the key first).
    void enterRuns(QWidget* control, std::function<void()> action);

    // Closes the dialog's query when the opening ends, on every path.
    struct FechaAoSair {
        dataset::Query& q;
        ~FechaAoSair() { q.close(); }
    };

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::vector<std::pair<QWidget*, std::function<void()>>> enterActions_;
};

class TF_PesquisaCampo : public TF_PesquisaBase {
    Q_OBJECT
public:
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;

protected:
    using TF_PesquisaBase::TF_PesquisaBase;

    // Panel1 with the field list, the operator list (OPERATORS, in the
    // dialog's order), the word field and the case buttons. One row, the
    // case buttons stacked at its right, when SECOND_ROW is null; otherwise
    // two rows, the case buttons and SECOND_ROW's button under the lists.
    void criaPainelPalavra(const char* const (&operators)[9], int height, widgets::Button* secondRow = nullptr);

    // The field list filled with the names of the query's fields, in order.
    void listaCampos(dataset::Query& q);
    // Item FIELD − 1 of the field list and OPERATOR − 1 of the operator list
    // selected; none when out of the list.
    void selecionaPadroes(int field, int op);

    // The condition of the word, the case mode and the selected column and
    // operator ("WHERE Upper("COL") LIKE '%WORD%'").
    std::string condicao() const;

    // Runs LINES as the query. GRID is let go meanwhile, so that a decision
    // on the first rows reads only those, and bound again at the end, also
    // when the database refuses the text (which then stays, closed).
    void executa(std::vector<std::string> lines, widgets::GridView& grid, const std::function<void()>& thenDecide = {});
    // The end of a locate: one row confirms it; two or more stay with the
    // first current and end the action silently; none leave an empty grid.
    void decideUmaLinha();

    // A title click: the list sorted by COLUMN, the condition kept.
    void ordenaPor(const widgets::GridColumn& column);

    // Open over the caller's SELECT, with ORDER as the first ordering line
    // (none when empty): the rows shown, in word-search mode the word panel,
    // SEARCH and the menu's search item (Pesquisar1) enabled, the lists
    // preselected, and
    // the list filtered by the word the field still holds; then the dialog
    // modally. Column RESULT_FIELD of the confirmed row, or null.
    korva::Variant abre(const std::string& sql, const std::string& order, int resultField, int defaultField,
                        int defaultOperator, pgStyle style, QWidget& search, widgets::GridView& grid);
    // Runs in an opening in word-search mode once the lists are set.
    virtual void listasProntas() {}

private:
    std::vector<std::pair<std::string, LiteralKind>> fieldKinds_;
};

}  // namespace korva::search
