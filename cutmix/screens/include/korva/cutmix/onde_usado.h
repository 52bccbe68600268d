#pragma once
// Where a product is used: every mix that has it as an origin or a derived
// product, with the mix's mode and the product's share, listed in the modal
// dialog F_OndeUsado, from which the chosen mix opens in the editor. Reached
// from the list (a product picked in the product search) and, for the
// current product, from either grid of the editor.
//
// The editor is modal: to open another mix it closes through its own close
// (checks and the unsaved-changes question included) and leaves the request
// with the list, which opens the mix once the editor has gone.

#include <cstdint>
#include <optional>

#include <QString>

#include "korva/dataset/update_sql.h"
#include "korva/widgets/form.h"

class QAction;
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
class TF_MixCorte;
class TF_MixCorteDetalhe;

class TF_OndeUsado : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_OndeUsado(QWidget* owner);
    ~TF_OndeUsado() override;

    QLabel* lblProduto;
    Grade* grd_OndeUsado;
    korva::widgets::GridView* view_OndeUsado;
    QPushButton *B_Abrir, *B_Fechar;
    korva::dataset::Query* Q_OndeUsado;
    korva::widgets::DataSource* DS_OndeUsado;
    korva::widgets::TranslationTable* siLang_F_OndeUsado;

    // Lists the mixes that use product SEQUENCIAL (PRODUTO: how the user
    // knows it) and shows the dialog modally: the key of the mix the user
    // chose to open, or nothing.
    std::optional<std::int64_t> Executa(std::int64_t sequencial, const QString& produto);

    void B_AbrirClick();

    // The product listed (its key, and as the user knows it).
    std::int64_t sequencialProduto = 0;
    QString textoProduto;

private:
    void listaPapeis();

    korva::widgets::QueryComponent* consulta_;
    // The roles' words as the statement gives them, with their text in the
    // session's language: rows in the cache only, never applied.
    korva::widgets::QueryComponent* papeis_ = nullptr;
    korva::widgets::DataSource* DS_Papeis = nullptr;
    korva::dataset::UpdateSQL Upd_Papeis;
    std::optional<std::int64_t> escolhido_;
};

// Shows the dialog over OWNER and frees it: the mix chosen, or nothing.
std::optional<std::int64_t> ondeUsado(QWidget* owner, std::int64_t sequencial, const QString& produto);

// The list's entry "Onde é usado..." (Ctrl+U): picks a product, lists its
// mixes, opens the chosen one.
void instalaOndeUsado(TF_MixCorte& browse);
// The editor's entry in the grids' menu (Ctrl+U), for the current product
// of the grid that holds the focus.
void instalaOndeUsado(TF_MixCorteDetalhe& editor);

// Opens the mix the editor asked for when it closed, if any; the list calls
// it once its editor has gone.
void abreMixPedido(TF_MixCorte& browse);

}  // namespace korva::cutmix
