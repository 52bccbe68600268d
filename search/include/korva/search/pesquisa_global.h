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

    widgets::Panel* Panel_ToolBar;
    widgets::ToolBar* ToolBar1;
    widgets::ToolButton *B_OK, *B_Cancela;
    widgets::Panel* Panel1;
    QLabel* Label1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QLineEdit* Word_Search;
    widgets::Button* B_Pesquisa;
    widgets::ClassicGrid* DBGrid1;
    widgets::DataSource* DataSource1;
    widgets::QueryComponent* Query;
    widgets::PopupMenu* PopupMenu1;
    widgets::PopupMenu* PopupMenu2;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showColumns();
    std::vector<korva::Variant> Results;
};

TF_PesquisaGlobal* createF_PesquisaGlobal();

}  // namespace korva::search
