#pragma once
// TF_ArvoreRendimento (F_ArvoreRendimento), "Árvore de Rendimento": the
// yield of a mix followed through the mixes that take its derived products
// as origin, down to the final cuts (arvore_rendimento.h), as expandable
// rows: each product's share in its mix and of the first entry, its weight
// for the entry weight typed, the mix it continues into or why its branch
// ends, and the totals of each level. Where a product is origin of several
// mixes the engineer picks the one followed in "Seguir no mix"; the choice
// is kept for the rest of the session (escolhasDaSessao), never on disk.
// Printed, and saved as CSV, through the preview.
//
// Reached from the list (B_ArvoreRendimento, ArvoreRendimento1,
// Ctrl+Shift+R: the current mix as saved) and from the editor (the same
// names: the mix as the editor shows it).

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QTreeWidget>

#include "korva/cutmix/arvore_rendimento.h"
#include "korva/widgets/form.h"
#include "korva/widgets/grid_access.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace korva::widgets {
class Button;
class TranslationTable;
}  // namespace korva::widgets

namespace korva::cutmix {

class TF_MixCorte;
class TF_MixCorteDetalhe;

// The tree's rows; scripts and tests reach them as a grid's rows, in the
// order they print (each row followed by its children), expanded or not.
class ArvoreGrade : public QTreeWidget, public korva::widgets::GridAccess {
    Q_OBJECT
public:
    explicit ArvoreGrade(QWidget* parent);
    int gridRowCount() override;
    int gridCurrentRow() const override;
    void setGridRow(int row) override;
    void activateGridRow() override {}
    void editGridCell(const QString& column, const QString& value) override;
    QString gridCellText(const QString& column) override;
    // The rows in print order.
    std::vector<QTreeWidgetItem*> itens() const;
};

// The tree as it prints: column titles and each row's texts (the product
// indented by its level), then a line per level with its total.
struct ImpressaoArvore {
    QString titulo;
    std::vector<QString> colunas;
    std::vector<int> larguras;  // in report units
    std::vector<bool> direita;  // numbers, right-aligned
    std::vector<std::vector<QString>> linhas;
};
using ImpressoraArvore = std::function<void(const ImpressaoArvore& arvore, QWidget* parent)>;
// Set by the reports at start-up; unset, the window says printing is not available.
ImpressoraArvore& impressoraArvore();

// Which mix the engineer follows from each product, for this session.
EscolhasArvore& escolhasDaSessao();

class TF_ArvoreRendimento : public korva::widgets::Form {
    Q_OBJECT
public:
    // RAIZ: the mix the tree starts from; it must allow a simulation.
    TF_ArvoreRendimento(MixArvore raiz, QWidget* owner = nullptr);

    QLabel *lblMix, *lblPesoEntrada, *lblSeguir, *lblTotais;
    QLineEdit* edtPesoEntrada;
    QComboBox* cmbSeguir;
    ArvoreGrade* trvArvore;
    korva::widgets::Button *B_Calcula, *B_Imprime, *B_Fecha;
    korva::widgets::TranslationTable* siLang_F_ArvoreRendimento;

    // Builds the tree for what the entry weight field holds; with AVISA a
    // weight that cannot be read is said. False when there is no weight.
    bool Calcula(bool avisa);
    void B_ImprimeClick();
    const ArvoreRendimento& arvore() const { return arvore_; }
    // The print as it would go now.
    ImpressaoArvore impressao() const;

private:
    void mostra();
    void mostraEscolha();
    void escolhe(int indice);
    std::vector<MixArvore> mixesDaOrigem(std::int64_t produto);
    MixArvore raiz_;
    ArvoreRendimento arvore_;
    std::optional<std::int64_t> gramas_;
    std::map<std::int64_t, std::vector<MixArvore>> lidos_;  // the plant's mixes read, by origin product
    std::vector<const NoArvore*> linhas_;                   // the rows shown, in print order
    bool preenchendo_ = false;
};

// The mix read from the plant as saved (the list's current mix).
MixArvore mixDaPlanta(std::int64_t idMix);

// Adds the button and menu item to the list and to the editor; called once
// when each is built.
void instalaArvoreRendimento(TF_MixCorte& lista);
void instalaArvoreRendimento(TF_MixCorteDetalhe& editor);

// Opens the window for ROOT, after saying why not when it cannot be simulated.
void abreArvoreRendimento(const MixArvore& raiz, QWidget* owner);

}  // namespace korva::cutmix
