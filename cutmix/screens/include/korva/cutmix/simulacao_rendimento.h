#pragma once
// TF_SimulacaoRendimento (F_SimulacaoRendimento): the yield of the mix in the
// editor for an entry weight the user types, each derived product's expected
// weight to the gram, their total equal to the entry weight; and the rule
// sheet printed from it. The editor reaches it through the toolbar button
// B_SimulaRendimento and the menu item SimulaRendimento1 (Ctrl+R), and prints
// the sheet without weights through ImprimeFichaMix1 (Ctrl+P).

#include <QTableWidget>

#include "korva/cutmix/ficha_mix.h"
#include "korva/widgets/form.h"
#include "korva/widgets/grid_access.h"

class QLabel;
class QLineEdit;

namespace korva::widgets {
class Button;
class TranslationTable;
}  // namespace korva::widgets

namespace korva::cutmix {

class TF_MixCorteDetalhe;

// The derived products and their weights, read only; scripts and tests
// read it as any grid.
class TabelaRendimento : public QTableWidget, public korva::widgets::GridAccess {
    Q_OBJECT
public:
    explicit TabelaRendimento(QWidget* parent);
    int gridRowCount() override { return rowCount(); }
    int gridCurrentRow() const override { return currentRow(); }
    void setGridRow(int row) override { setCurrentCell(row, 0); }
    void activateGridRow() override {}
    void editGridCell(const QString& column, const QString& value) override;
    QString gridCellText(const QString& column) override;
};

class TF_SimulacaoRendimento : public korva::widgets::Form {
    Q_OBJECT
public:
    // FICHA: the mix as the editor showed it when the window was asked for;
    // its percentages must allow a simulation (recusaSimulacao).
    TF_SimulacaoRendimento(FichaMix ficha, QWidget* owner = nullptr);

    QLabel *lblMix, *lblPesoEntrada, *lblTotal;
    QLineEdit* edtPesoEntrada;
    korva::widgets::Button *B_Simula, *B_ValorCortes, *B_Imprime, *B_Fecha;
    TabelaRendimento* grdRendimento;
    korva::widgets::TranslationTable* siLang_F_SimulacaoRendimento;

    // The weights for what the entry weight field holds; with AVISA a
    // weight that cannot be read is said in a message. False when there is
    // no weight to simulate.
    bool Simula(bool avisa);
    void B_ImprimeClick();
    // What each cut costs and is worth for the weight simulated
    // (TF_ValorCortes); the sheet then prints the values too.
    void B_ValorCortesClick();
    // The user may change the mix, and so keep the cuts' values.
    bool podeGravarValores = false;

    // The sheet as it prints now: with the weights while a weight is simulated.
    const FichaMix& ficha() const { return ficha_; }

private:
    void mostra();
    FichaMix ficha_;
};

// Adds the button and menu items to the editor; called once when it is built.
void instalaSimulacaoRendimento(TF_MixCorteDetalhe& editor);

// The two operations of the editor: the window (after saying why not, when
// the mix cannot be simulated) and the sheet without weights.
void SimulaRendimento(TF_MixCorteDetalhe& editor);
void ImprimeFichaMix(TF_MixCorteDetalhe& editor);

// A refusal of the yield (rendimento.h's messages) in the session's language.
QString textoDoRendimento(const char* mensagem);

}  // namespace korva::cutmix
