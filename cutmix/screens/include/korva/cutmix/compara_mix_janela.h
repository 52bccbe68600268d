#pragma once
// TF_ComparaMix (F_ComparaMix): the mix in the editor beside another mix,
// picked through the mix search, or beside itself as it stood at a moment
// of its history, picked from the list of those moments. One line per
// difference: a master field changed, an origin or derived row added or
// removed, a derived row's field changed (share, palletising, pallet model,
// label option), the compared state's value on the left and this mix's on
// the right, the changed values marked. "Imprimir" prints the lines through
// the listing's preview. Beside a past state, "Restaurar este estado"
// brings the mix back to it through restauraMix (its rules first, one
// transaction with its history) after the user confirms, and reads the
// editor again. The editor reaches it through the toolbar button
// B_ComparaMix and the menu item ComparaMix1 (Ctrl+M).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korva/cutmix/compara_mix.h"
#include "korva/cutmix/restaura_mix.h"
#include "korva/widgets/form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace korva::dataset {
class Query;
}
namespace korva::widgets {
class DataSource;
class GridView;
class QueryComponent;
class TranslationTable;
}  // namespace korva::widgets

namespace korva::cutmix {

class Grade;
class TF_MixCorteDetalhe;

class TF_ComparaMix : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_ComparaMix(TF_MixCorteDetalhe& editor, QWidget* owner = nullptr);
    ~TF_ComparaMix() override;

    QLabel *lblMix, *lblMomento, *lblComparado, *lblResumo;
    QComboBox* cbMomento;
    QPushButton *B_OutroMix, *B_Imprime, *B_Restaura, *B_Fecha;
    Grade* grd_Diferencas;
    korva::widgets::GridView* view_Diferencas;
    korva::dataset::Query* Q_Diferencas;
    korva::widgets::DataSource* DS_Diferencas;
    korva::widgets::TranslationTable* siLang_F_ComparaMix;

    // The other mix picked through the mix search (nothing when cancelled).
    void B_OutroMixClick();
    // Beside mix ID_OUTRO as it stands.
    void comparaComMix(std::int64_t idOutro);
    // Beside this mix as it stood at the moment listed at INDICE of cbMomento.
    void comparaComMomento(int indice);
    void B_ImprimeClick();
    void B_RestauraClick();

    // What is shown: the differences from the compared state to this mix.
    const std::vector<Diferenca>& diferencas() const { return diferencas_; }
    const std::vector<MomentoHistorico>& momentos() const { return momentos_; }

private:
    QString texto(const char* id) const;
    [[noreturn]] void recusa(const QString& mensagem);
    std::int64_t idMix() const;
    // The history's moments listed again, the one shown as ESCOLHIDO selected.
    void leMomentos(const std::string& escolhido = {});
    void mostra(const EstadoMix& comparado, const QString& legenda);
    std::string nomeProduto(std::int64_t sequencial);
    void limpa();

    TF_MixCorteDetalhe& editor_;
    korva::widgets::QueryComponent* consulta_;
    std::vector<MomentoHistorico> momentos_;
    std::vector<Diferenca> diferencas_;
    std::vector<TipoDiferenca> tipos_;  // of each line of the grid, for its marks
    // Beside a past state: the state and its moment as the history shows it.
    std::optional<EstadoMix> passado_;
    std::string momentoPassado_;
    QString tituloComparado_;  // what the listing's title names as compared
    bool preenchendo_ = false;
};

// Adds the button and the menu item to the editor; called once when it is built.
void instalaComparaMix(TF_MixCorteDetalhe& editor);

// The editor's operation: what the window holds unsaved is stored first,
// then the comparison window opens.
void ComparaMix(TF_MixCorteDetalhe& editor);

}  // namespace korva::cutmix
