#pragma once
// The earlier pick dialog (F_PesquisaGlobal2): the caller hands Open a
// SELECT and the column it wants back; the user narrows the rows by a word
// on one column (Pesquisar), re-sorts them by a column title and confirms a
// row. Unlike F_PesquisaGlobal5 it has no first ordering and never confirms
// by itself when a search finds one row.

#include <string>

#include "korva/search/pesquisa_base.h"

namespace korva::search {

// The operators in the order this dialog offers them (1-based positions).
inline constexpr const char* kOperadores2[] = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};

class TF_PesquisaGlobal2 : public TF_PesquisaCampo {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);

    korva::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_PesquisaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(widgets::GridColumn& column);
    void FormShow();

    widgets::Button* B_Pesquisa = nullptr;
    widgets::ClassicGrid* DBGrid1 = nullptr;

private:
    void buildComponents() override;
};

TF_PesquisaGlobal2* createF_PesquisaGlobal2();

}  // namespace korva::search
