#pragma once
// The first pick dialog (F_PesquisaGlobal). The caller puts its SELECT into
// the dialog's Query, with the string parameter :WordSearch where the typed
// word is compared, sets ResultField and WordSearch and calls Open; after a
// confirmation GetResults gives any column of the chosen row. The word is
// always bound to :WordSearch as an upper-case LIKE pattern, never spliced.
// A title click re-sorts the list through OrdenaGrid.

#include <vector>

#include "korva/dataset/variant.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/form.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace korva::search {

class TF_PesquisaGlobal : public widgets::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);

    int ResultField = 1;
    bool WordSearch = false;

    // Column ResultField of the confirmed row, or null.
    korva::Variant Open();
    // Column INDEX (1-based) of the row confirmed last; throws
    // std::out_of_range naming the valid range otherwise.
    korva::Variant GetResults(int index) const;

    // The pattern of WORD for the selected mode: upper case (a to z), blanks
    // off, with the percent signs of the mode.
    std::string Pattern(const QString& word) const;

    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Pesquisar2Click();
    void OK1Click();
    void Cancela1Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(widgets::GridColumn& column);
    void FormShow();

    // Made on first use (Open, a look-up by name, the first show): null
    // until then. Query and DataSource1 exist from the start, because callers
    // put their SELECT into Query before Open.
    widgets::Panel* Panel_ToolBar = nullptr;
    widgets::ToolBar* ToolBar1 = nullptr;
    widgets::ToolButton *B_OK = nullptr, *B_Cancela = nullptr;
    widgets::Panel* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QLineEdit* Word_Search = nullptr;
    widgets::Button* B_Pesquisa = nullptr;
    widgets::ClassicGrid* DBGrid1 = nullptr;
    widgets::DataSource* DataSource1 = nullptr;
    widgets::QueryComponent* Query = nullptr;
    widgets::PopupMenu* PopupMenu1 = nullptr;
    widgets::PopupMenu* PopupMenu2 = nullptr;

private:
    void buildComponents();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showColumns();
    std::vector<korva::Variant> Results;
};

TF_PesquisaGlobal* createF_PesquisaGlobal();

}  // namespace korva::search
