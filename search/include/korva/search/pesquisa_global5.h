#pragma once
// The module's modal picker over an arbitrary query (F_PesquisaGlobal5): the
// caller hands it a SELECT and the position of the column it wants back; the
// user narrows the rows by a condition on one column, re-sorts them by a
// column title and confirms one row. Filtering and sorting are the
// database's: every locate and title click rewrites the text and re-runs it.

#include <string>
#include <utility>
#include <vector>

#include "korva/dataset/variant.h"
#include "korva/search/predicado.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/form.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace korva::search {

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public widgets::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);

    // Shows the rows of SQL modally and returns the value of column
    // RESULT_FIELD (1-based, among the SELECT's columns) of the row confirmed,
    // or null when the user cancelled or confirmed no row. DEFAULT_FIELD and
    // DEFAULT_OPERATOR (1-based) preselect the searched column and the
    // operator in word-search mode; ORDER_FIELD, when given, names the column
    // of the first ordering. A SELECT that cannot be opened throws before the
    // dialog shows.
    korva::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                        const std::string& OrderField = {});

    // Handlers, as the form's controls call them. A handler that "presses" a
    // button runs its action even while the button is disabled.
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void Localizar1Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(widgets::GridColumn& column);
    void Word_SearchChange();
    void FormShow();
    void QueryAfterOpen();

    // Components, named as the form names them. Made on first use (Open, a
    // look-up by name, the first show): null until then; Query and
    // DataSource1 exist from the start.
    widgets::Panel* Panel_ToolBar = nullptr;
    widgets::ToolBar* ToolBar1 = nullptr;
    widgets::ToolButton* B_OK = nullptr;
    widgets::ToolButton* B_Cancela = nullptr;
    widgets::ToolButton* B_Localiza = nullptr;
    widgets::Panel* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    widgets::ClassicGrid* DBGrid1 = nullptr;
    widgets::DataSource* DataSource1 = nullptr;
    widgets::QueryComponent* Query = nullptr;
    widgets::PopupMenu* PopupMenu1 = nullptr;
    widgets::PopupMenu* PopupMenu2 = nullptr;

    // 1 while the current opening is a word search, 0 otherwise.
    int Tag = 0;

private:
    void buildComponents();
    void buildToolBar();
    void buildWordPanel();
    void buildGrid();
    void buildMenus();
    void showFields();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Kind of each column of the last opening, for the literals of an exact
    // comparison: a locate runs on a closed query.
    std::vector<std::pair<std::string, LiteralKind>> fieldKinds_;
};

// Creates the shared instance F_PesquisaGlobal5: hidden, owned by the
// application object, freed with it or by free().
TF_PesquisaGlobal5* createF_PesquisaGlobal5();

}  // namespace korva::search
