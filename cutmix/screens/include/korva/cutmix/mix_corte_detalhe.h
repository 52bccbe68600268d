#pragma once
// TF_MixCorteDetalhe (F_MixCorteDetalhe): the editor of one cut mix, owned
// by the browse F_MixCorte and working on its MainTable. The master panel is
// bound to the browse's DS_MainTable; the origin and derived products are
// lists of their own, each stored change applied at once by itself. The
// cut-mix rules (messages M1 to M7) are enforced here.

#include <cstdint>

#include "korva/cutmix/grade.h"
#include "korva/cutmix/historico.h"
#include "korva/cutmix/regras.h"
#include "korva/dataset/update_sql.h"
#include "korva/dataset/variant.h"
#include "korva/framework/detail_grid5.h"

class QLabel;
class QTabWidget;

namespace korva::dataset {
class Query;
}
namespace korva::widgets {
class DataSource;
class DBCheckBox;
class DBEdit;
class DBRadioGroup;
class DBText;
class GridColumn;
class GridView;
class Panel;
class QueryComponent;
class ToolButton;
}  // namespace korva::widgets

namespace korva::cutmix {

class TF_MixCorte;
class PaginaHistorico;

class TF_MixCorteDetalhe : public korva::framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_MixCorteDetalhe(TF_MixCorte& owner);
    ~TF_MixCorteDetalhe() override;

    // --- master panel ---
    korva::widgets::Panel* pnlDados;
    QLabel *lblCodigo, *lblDescricao, *Label1, *Label2;
    korva::widgets::DBText* txtCodigo;
    korva::widgets::DBEdit* edtDescricao;
    korva::widgets::DBRadioGroup* RGFormaPesagem;
    korva::widgets::DBRadioGroup* RgLeituraEntrada;
    korva::widgets::DBCheckBox* cbInserirLeituraEtiquetaIrma;

    // --- pages ---
    QTabWidget* PageControl1;
    QWidget *tsProdutosOrigem, *tsProdutosDerivados;
    Grade* grd_Origem;
    korva::widgets::GridView* view_Origem;
    korva::widgets::Panel* pnlBotoesItem;
    korva::widgets::ToolButton *btnInserirProdutoOrigem, *btnExcluirProdutoOrigem;
    Grade* grd_Derivados;
    korva::widgets::GridView* view_Derivados;
    korva::widgets::GridColumn *view_DerivadosCODIGO_PRODUTO, *view_DerivadosDESCRICAO_PRODUTO,
        *view_DerivadosPERCENTUAL_PESO_ENTRADA, *view_DerivadosPALETIZAR, *view_DerivadosDESCRICAO_MODELO_PALLET,
        *view_DerivadosREUTILIZA_ETIQUETA;
    korva::widgets::Panel* Panel3;
    korva::widgets::ToolButton *btnInserirProdutoDerivado, *btnExcluirProdutoDerivado;
    PaginaHistorico* tsHistorico;  // the mix's history, newest first

    // --- data ---
    korva::dataset::Query *Q_Origem, *Q_Derivados, *Q_ModeloPallet, *Q_EtiquetaProduto;
    korva::widgets::DataSource *DS_Origem, *DS_Derivados, *DS_ModeloPallet, *DS_EtiquetaProduto;
    korva::dataset::UpdateSQL Upd_Origem, Upd_Derivados;

    // The weighing mode's item index as it was when the user began to change it.
    korva::Variant vOldValue;

    // --- handlers ---
    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void Grava() override;
    void FormActivate(QObject* sender) override;
    void FormClose(QObject* sender, korva::widgets::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;
    virtual void PageControl1Change(QObject* sender);
    virtual void RGFormaPesagemEditing(QObject* sender);
    virtual void RGFormaPesagemClick(QObject* sender);
    virtual void RgLeituraEntradaPropertiesEditValueChanged(QObject* sender);
    virtual void btnInserirProdutoOrigemClick(QObject* sender);
    virtual void btnExcluirProdutoOrigemClick(QObject* sender);
    virtual void btnInserirProdutoDerivadoClick(QObject* sender);
    virtual void btnExcluirProdutoDerivadoClick(QObject* sender);
    virtual void Q_OrigemBeforeOpen(korva::dataset::Query& dataSet);
    virtual void Q_OrigemAfterPost(korva::dataset::Query& dataSet);
    virtual void Q_OrigemAfterDelete(korva::dataset::Query& dataSet);
    virtual void Q_DerivadosBeforeOpen(korva::dataset::Query& dataSet);
    virtual void Q_DerivadosBeforePost(korva::dataset::Query& dataSet);
    virtual void Q_DerivadosAfterPost(korva::dataset::Query& dataSet);
    virtual void Q_DerivadosAfterDelete(korva::dataset::Query& dataSet);
    virtual void Q_DerivadosAfterScroll(korva::dataset::Query& dataSet);
    virtual void Q_DerivadosNewRecord(korva::dataset::Query& dataSet);
    virtual void view_DerivadosPALETIZARPropertiesEditValueChanged(QObject* sender);
    virtual void view_DerivadosREUTILIZA_ETIQUETAPropertiesEditValueChanged(QObject* sender);
    // The grids' context menu acts on the list it was opened on.
    virtual void Adiciona1Click(QObject* sender);
    virtual void Exclui1Click(QObject* sender);

    // --- the rules' counts, over every listed derived row (an edited row
    // with its edited values) ---
    int ContaReutilizarEtiqueta();
    int ContaNaoImprimir();
    std::int64_t SomaPercentuais();  // in hundredths: 10000 is 100,00

    // Without the update right the window only shows the mix: its buttons
    // and menu entries are off and the derived grid takes no edits.
    bool somenteLeitura() const;

    // The mix as the rules see it, from the window and the derived list.
    Mix descricaoMix();

    // Stores what the window holds unsaved (a cell still being typed, the
    // derived row in edit, the master) and puts the master back in edit, so
    // that the plant holds what the window shows. Nothing in read-only mode.
    void gravaPendentes();
    // Reads the mix again from the plant after another path wrote it: the
    // master (dropping nothing unsaved: call gravaPendentes first), both
    // lists and the history page.
    void releMix();

private:
    struct ListaProdutos;
    void buildMaster(korva::widgets::DataSource* master);
    void buildPages();
    void buildOrigem();
    void buildDerivados();
    void buildQueries();
    void buildMenu();

    void recarregaEtiquetas(const std::string& formaPesagem);
    void mostraColunasVirtuais(bool mostrar);
    // The sibling-label option: off and locked unless PERMITIDA.
    void regraEtiquetaIrma(bool permitida);
    // Writes a value still open in a grid cell's editor into its row.
    void confirmaCelulasAbertas();
    bool mestreEditando() const;
    void gravaMestre();
    void incluiProduto(ListaProdutos& lista);
    void excluiProduto(ListaProdutos& lista);
    bool focoEmDerivados() const;
    // Applies a list's pending change at once, with its history.
    void aplicaJa(korva::dataset::Query& lista, ItemHistorico item);

    TF_MixCorte& browse_;
    bool historicoNaGravacao_ = false;  // the plant keeps history: asked before each master save
    korva::widgets::QueryComponent *origem_, *derivados_, *modeloPallet_, *etiquetaProduto_;
};

}  // namespace korva::cutmix
