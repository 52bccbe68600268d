#pragma once
// The earlier pick dialog (F_PesquisaGlobal2): the caller hands Open a
// SELECT and the column it wants back; the user narrows the rows by a word
// on one column (Pesquisar), re-sorts them by a column title and confirms a
// row. Unlike F_PesquisaGlobal5 it has no first ordering and never confirms
// by itself when a search finds one row.

#include <string>
#include <utility>
#include <vector>

#include "korva/dataset/variant.h"
#include "korva/search/locate_text.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/form.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace korva::search {

// The operators in the order this dialog offers them (1-based positions).
inline constexpr const char* kOperadores2[] = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};

class TF_PesquisaGlobal2 : public widgets::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);

    korva::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void OK1Click();
    void Cancela1Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(widgets::GridColumn& column);
    void FormShow();

    // Made on first use (Open, a look-up by name, the first show): null
    // until then; Query and DataSource1 exist from the start.
    widgets::Panel* Panel_ToolBar = nullptr;
    widgets::ToolBar* ToolBar1 = nullptr;
    widgets::ToolButton *B_OK = nullptr, *B_Cancela = nullptr;
    widgets::Panel* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr, *RadioMinuscula = nullptr, *RadioIdentico = nullptr;
    widgets::Button* B_Pesquisa = nullptr;
    widgets::ClassicGrid* DBGrid1 = nullptr;
    widgets::DataSource* DataSource1 = nullptr;
    widgets::QueryComponent* Query = nullptr;
    widgets::PopupMenu* PopupMenu1 = nullptr;
    widgets::PopupMenu* PopupMenu2 = nullptr;

private:
    void buildComponents();
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::vector<std::pair<std::string, LiteralKind>> fieldKinds_;
};

TF_PesquisaGlobal2* createF_PesquisaGlobal2();

}  // namespace korva::search
