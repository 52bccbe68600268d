#pragma once
// TF_ArvoreRendimento (F_ArvoreRendimento), "Árvore de Rendimento": the
// yield of a mix followed through the mixes that take its derived products
// as origin, down to the final cuts (arvore_rendimento.h), as expandable
// rows: each product's share in its mix and of the first entry, its weight
// for the entry weight typed, the mix it continues into or why its branch
// ends, and the totals of each level. Where a product is origin of several
// mixes the engineer picks the one followed in "Seguir no mix"; the choice
// is kept for the rest of the session (escolhasDaSessao), never on disk.
// "Valor dos Cortes" (B_ValorCortes) adds what the final cuts cost and are
// worth (valor_arvore.h): the first entry's cost per kg and each final cut's
// sales value per kg, read from the values kept per mix (the root mix's
// cost, each final cut's value in the mix it is a derived product of),
// typed over them and kept the same way (B_GuardaValores). Printed, and
// saved as CSV, through the preview, the value columns included while shown.
//
// Reached from the list (B_ArvoreRendimento, ArvoreRendimento1,
// Ctrl+Shift+R: the current mix as saved) and from the editor (the same
// names: the mix as the editor shows it).

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QTreeWidget>

#include "korva/cutmix/arvore_rendimento.h"
#include "korva/cutmix/valor_arvore.h"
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
    // Only the editable column (the sales value /kg of a final cut, while
    // the values show) takes a value.
    void editGridCell(const QString& column, const QString& value) override;
    QString gridCellText(const QString& column) override;
    // The rows in print order.
    std::vector<QTreeWidgetItem*> itens() const;
    // The column a row flagged editable edits, whichever cell is current
    // (typing on a final cut's row types its value); -1 for none.
    void setColunaEditavel(int coluna);
    // A cell's editor is open (Escape then ends the editing, not the window).
    bool editando() const { return state() == QAbstractItemView::EditingState; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    int coluna(const QString& caption) const;
    int colunaEditavel_ = -1;
};

// The tree as it prints: column titles and each row's texts (the product
// indented by its level), then a line per level with its total.
struct ImpressaoArvore {
    QString titulo;
    std::vector<QString> colunas;
    std::vector<int> larguras;  // in report units
    std::vector<bool> direita;  // numbers, right-aligned
    std::vector<std::vector<QString>> linhas;
    double pontos = 10;  // the columns' type size: smaller when the values' columns share the page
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

    QLabel *lblMix, *lblPesoEntrada, *lblCustoKg, *lblSeguir, *lblTotais, *lblValor;
    QLineEdit *edtPesoEntrada, *edtCustoKg;
    QComboBox* cmbSeguir;
    ArvoreGrade* trvArvore;
    korva::widgets::Button *B_Calcula, *B_ValorCortes, *B_GuardaValores, *B_Imprime, *B_Fecha;
    korva::widgets::TranslationTable* siLang_F_ArvoreRendimento;

    // The user may change mixes, and so keep the cuts' values.
    bool podeGravarValores = false;

    // Builds the tree for what the entry weight field holds; with AVISA a
    // weight that cannot be read is said. False when there is no weight.
    bool Calcula(bool avisa);
    void B_ImprimeClick();
    // Shows the values (reading the kept ones) or hides them again.
    void B_ValorCortesClick();
    // Keeps the entry's cost in the root mix and each final cut's value in
    // its mix (a value cleared is removed), in one transaction.
    void B_GuardaValoresClick();
    const ArvoreRendimento& arvore() const { return arvore_; }
    bool mostraValores() const { return valores_; }
    const ValorArvore& valor() const { return valor_; }
    // The print as it would go now.
    ImpressaoArvore impressao() const;

private:
    using ChaveValor = std::pair<std::int64_t, std::int64_t>;  // mix, product
    void mostra();
    void mostraEscolha();
    void escolhe(int indice);
    void leValores();
    void recalculaValor();
    void valorDigitado(QTreeWidgetItem* item, int coluna);
    QString texto(const char* id) const;  // the translation table's string ID
    // The texts of the value columns of the row LINHA (print order).
    std::vector<QString> textosDeValor(std::size_t linha) const;
    std::vector<MixArvore> mixesDaOrigem(std::int64_t produto);
    MixArvore raiz_;
    ArvoreRendimento arvore_;
    std::optional<std::int64_t> gramas_;
    std::map<std::int64_t, std::vector<MixArvore>> lidos_;  // the plant's mixes read, by origin product
    std::vector<const NoArvore*> linhas_;                   // the rows shown, in print order
    bool preenchendo_ = false;
    bool valores_ = false;  // the value columns show
    // Each final cut's sales value per kg as typed or read, by its mix and
    // product: a product that ends the tree in two places of one mix has one value.
    std::map<ChaveValor, QString> valoresKg_;
    std::vector<std::int64_t> mixesComValorLido_;
    bool guardaValores_ = true;                               // false on a plant without the values' table
    QString invalido_;                                        // the first text that is no amount, said in lblValor
    std::optional<std::int64_t> custoKg_;                     // the entry's cost as read from its field
    std::vector<std::optional<std::int64_t>> valoresFinais_;  // per final cut, as read from valoresKg_
    ValorArvore valor_;
};

// The mix read from the plant as saved (the list's current mix).
MixArvore mixDaPlanta(std::int64_t idMix);

// Adds the button and menu item to the list and to the editor; called once
// when each is built.
void instalaArvoreRendimento(TF_MixCorte& lista);
void instalaArvoreRendimento(TF_MixCorteDetalhe& editor);

// Opens the window for ROOT, after saying why not when it cannot be
// simulated. PODE_GRAVAR: the user may change mixes (and keep values).
void abreArvoreRendimento(const MixArvore& raiz, QWidget* owner, bool podeGravar);

}  // namespace korva::cutmix
