#pragma once
// TF_TesteCorte (F_TesteCorte): a cutting test of the mix in the editor. The
// engineer types the entry weight, each derived product's weight and,
// when weighed, the loss; the window proposes the shares (teste_corte.h),
// shows them beside the current ones and marks the rows whose difference
// exceeds the tolerance typed. "Aplicar" writes the proposed shares through
// the derived rows' own store (their rules as for typed cells) and applies
// them at once with their history in one transaction, keeping the test with
// them. Kept tests are listed; the selected ones can be taken together and
// applied. The editor reaches it through the toolbar button B_TesteCorte and
// the menu item TesteCorte1 (Ctrl+T), in the modes V and T.

#include <cstdint>
#include <string>
#include <vector>

#include <QTableWidget>

#include "korva/cutmix/teste_corte.h"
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

// A table scripts and tests drive as any grid, a column named by its
// caption. Only the column EDITAVEL takes typing (-1: none); Enter there
// moves on to the next row, as a weighing sheet is filled in.
class TabelaTeste : public QTableWidget, public korva::widgets::GridAccess {
    Q_OBJECT
public:
    TabelaTeste(int editavel, QWidget* parent);
    int gridRowCount() override { return rowCount(); }
    int gridCurrentRow() const override { return currentRow(); }
    void setGridRow(int row) override;
    void activateGridRow() override {}
    void editGridCell(const QString& column, const QString& value) override;
    QString gridCellText(const QString& column) override;
    // A cell's editor is open (Escape then ends the editing, not the window).
    bool editando() const { return state() == QAbstractItemView::EditingState; }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    int coluna(const QString& caption) const;
    int editavel_;
};

class TF_TesteCorte : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_TesteCorte(TF_MixCorteDetalhe& editor, QWidget* owner = nullptr);

    QLabel *lblMix, *lblPesoEntrada, *lblPerda, *lblLote, *lblTolerancia, *lblResumo, *lblTestes;
    QLineEdit *edtPesoEntrada, *edtPerda, *edtLote, *edtTolerancia;
    TabelaTeste *grdTeste, *grdTestes;
    korva::widgets::Button *B_Aplica, *B_GravaTeste, *B_Imprime, *B_Media, *B_Fecha;
    korva::widgets::TranslationTable* siLang_F_TesteCorte;

    void B_AplicaClick();
    void B_GravaTesteClick();
    void B_MediaClick();
    // The cutting-test sheet of what the window shows (ficha_teste_corte.h).
    void B_ImprimeClick();

    // The proposal for what the window holds now.
    const PropostaTeste& proposta() const { return proposta_; }
    // The kept tests are listed (the plant has their tables).
    bool guardaTestes() const { return guardaTestes_; }

private:
    struct Linha {
        std::int64_t sequencial = 0;
        std::string codigo, descricao;
        std::int64_t atual = 0;  // hundredths, as the grid shows it
    };
    // What is typed: the weights, or the first text that is no weight.
    struct Leitura {
        PesosTeste pesos;
        QString invalido;  // the field's caption, when a text is no weight
        std::int64_t tolerancia = 50;
    };

    void leDerivados();
    void leTestes();
    Leitura le() const;
    void recalcula();
    void mostraProposta();
    // The proposal, or its refusal said in a message and the silent abort.
    PropostaTeste propostaAceita(const Leitura& l);
    [[noreturn]] void recusa(const QString& mensagem);
    QString texto(const char* id) const;
    QString descricaoDoTeste(std::int64_t id, const Leitura& l) const;
    void gravaTeste(std::int64_t id, const Leitura& l);
    std::vector<std::int64_t> produtos() const;

    TF_MixCorteDetalhe& editor_;
    std::vector<Linha> linhas_;
    std::vector<TesteGuardado> testes_;
    bool guardaTestes_ = false;
    std::vector<std::int64_t> media_;  // the kept tests taken together, while their sum is shown
    bool preenchendo_ = false;         // the window itself is writing the cells
    PropostaTeste proposta_;
};

// Adds the button and the menu item to the editor; called once when it is built.
void instalaTesteCorte(TF_MixCorteDetalhe& editor);

// The editor's operation: the window, after saying why not when the mix
// cannot be tested (mode B or none, no derived product).
void TesteCorte(TF_MixCorteDetalhe& editor);

}  // namespace korva::cutmix
