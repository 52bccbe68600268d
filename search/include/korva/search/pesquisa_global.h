#pragma once
// The first pick dialog (F_PesquisaGlobal). The caller puts its SELECT into
// the dialog's Query, with the string parameter :WordSearch where the typed
// word is compared, sets ResultField and WordSearch and calls Open; after a
// confirmation GetResults gives any column of the chosen row. The word is
// always bound to :WordSearch as an upper-case LIKE pattern, never spliced.
// A title click re-sorts the list through OrdenaGrid.

#include <string>
#include <vector>

#include "korva/search/pesquisa_base.h"

class QLabel;

namespace korva::search {

class TF_PesquisaGlobal : public TF_PesquisaBase {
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

    void B_PesquisaClick();
    void Pesquisar1Click();
    void Pesquisar2Click();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(widgets::GridColumn& column);
    void FormShow();

    QLabel* Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    widgets::Button* B_Pesquisa = nullptr;
    widgets::ClassicGrid* DBGrid1 = nullptr;

private:
    void buildComponents() override;
    std::vector<korva::Variant> Results;
};

TF_PesquisaGlobal* createF_PesquisaGlobal();

}  // namespace korva::search
