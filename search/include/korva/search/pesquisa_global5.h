#pragma once
// The module's modal picker over an arbitrary query (F_PesquisaGlobal5): the
// caller hands it a SELECT and the position of the column it wants back; the
// user narrows the rows by a condition on one column, re-sorts them by a
// column title and confirms one row. Filtering and sorting are the
// database's: every locate and title click rewrites the text and re-runs it.

#include <string>

#include "korva/search/pesquisa_base.h"

namespace korva::search {

class TF_PesquisaGlobal5 : public TF_PesquisaCampo {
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
    void B_LocalizaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(widgets::GridColumn& column);
    void Word_SearchChange();
    void FormShow();
    void QueryAfterOpen();

    widgets::ToolButton* B_Localiza = nullptr;
    widgets::ClassicGrid* DBGrid1 = nullptr;

    // 1 while the current opening is a word search, 0 otherwise.
    int Tag = 0;

private:
    void buildComponents() override;
    void listasProntas() override;
};

// Creates the shared instance F_PesquisaGlobal5: hidden, owned by the
// application object, freed with it or by free().
TF_PesquisaGlobal5* createF_PesquisaGlobal5();

}  // namespace korva::search
