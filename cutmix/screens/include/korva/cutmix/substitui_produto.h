#pragma once
// Replacing a product by another in the mixes where it is used: from the
// where-used dialog, a product picked through the search, a preview
// (F_SubstituiProduto) of what each listed mix would get or why it is
// refused, where the user may untick mixes, then one transaction with the
// editor's modify statements and each mix's history. A mix where the new
// product is already on that side, or where it is not allowed (an origin
// product that is not CCO), is refused and listed with the reason; nothing
// is written when any write fails.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "korva/widgets/form.h"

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
class TF_OndeUsado;

enum class LadoMix { Origem, Derivado };

// One use of the product: a mix and the side it is on.
struct UsoProduto {
    std::int64_t idMix = 0;
    std::string descricaoMix;
    LadoMix lado = LadoMix::Origem;

    bool operator==(const UsoProduto&) const = default;
};

enum class RecusaSubstituicao { Nenhuma, MesmoProduto, JaNoMix, NaoCco };

struct ItemSubstituicao {
    UsoProduto uso;
    RecusaSubstituicao recusa = RecusaSubstituicao::Nenhuma;

    bool operator==(const ItemSubstituicao&) const = default;
};

// What each use would get: pure, the mixes' contents come in as a look-up.
std::vector<ItemSubstituicao> planejaSubstituicao(
    const std::vector<UsoProduto>& usos, std::int64_t antigo, std::int64_t novo, const std::string& classificacaoNovo,
    const std::function<bool(std::int64_t idMix, LadoMix lado)>& novoJaNoLado);

// The reason shown for a refusal (pt, es, en by language number); "" for none.
std::string textoRecusa(RecusaSubstituicao recusa, int idioma);

// Writes the replacement in every use of USOS in one transaction, each row
// through the editor's modify statement, with history. A use that is no
// longer as planned (the product gone from it, the new one there already)
// fails the whole: nothing is written.
void substituiProduto(std::int64_t antigo, std::int64_t novo, const std::vector<UsoProduto>& usos);

// The preview window.
class TF_SubstituiProduto : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_SubstituiProduto(QWidget* owner);
    ~TF_SubstituiProduto() override;

    QLabel* lblSubstituicao;
    Grade* grd_Substituicao;
    korva::widgets::GridView* view_Substituicao;
    QPushButton *B_Substitui, *B_Fechar;
    korva::dataset::Query* Q_Substituicao;
    korva::widgets::DataSource* DS_Substituicao;
    korva::widgets::TranslationTable* siLang_F_SubstituiProduto;

    // Shows the plan modally; the uses ticked and not refused when the user
    // confirms, nothing when he closes.
    std::vector<UsoProduto> Executa(const QString& antigo, const QString& novo,
                                    const std::vector<ItemSubstituicao>& plano);

private:
    korva::widgets::QueryComponent* consulta_;
    std::vector<ItemSubstituicao> plano_;
    bool confirmado_ = false;
};

// Puts "Substituir em todos..." (B_Substitui) on the where-used dialog.
void instalaSubstituicao(TF_OndeUsado& dialogo);

}  // namespace korva::cutmix
